#!/usr/bin/env python3
"""The npm package (js/package.json) carries the project's version.

    js_package.py SOURCE_DIR VERSION

VERSION is the build's (CMake's PROJECT_VERSION, also in the build folder's
generated/VERSION). Set the package's from it with
`npm pkg set version="$(cat build/generated/VERSION)"` in js/.
Exit code 77 (skipped) where there is no js/package.json.
"""

import json
import os
import sys


def main():
    source, version = sys.argv[1], sys.argv[2]
    path = os.path.join(source, "js", "package.json")
    if not os.path.exists(path):
        print("skipped: no %s" % path)
        return 77
    with open(path, encoding="utf-8") as f:
        found = json.load(f).get("version")
    if found != version:
        print("%s: version is %r, the project's is %s; in js/: npm pkg set "
              "version=%s" % (path, found, version, version))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
