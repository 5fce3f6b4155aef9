#!/usr/bin/env python3
"""Runs the viewing recipes of README.md ("Viewing the output") on real
outputs of the zanver binary: Shift-JIS with a PC-98 box piece, BIG5 with
the extension area's kana and a character of its Japanese section. Each
recipe must end with status 0 and write well-formed UTF-8; the full ones
must show exactly the text expected, the quick look the text around what
it cannot show.

    recipes.py ZANVER README
"""

import os
import re
import shutil
import subprocess
import sys
import tempfile

# BIG5: 一, the box piece ═ (PC-98 0x86A3 in Shift-JIS), ア from the
# extension area, 中, then "end".
BIG5_IN = b"\xa4\x40\xf9\xf9\xc7\x7c\xa4\xa4 end\r\n"
# Shift-JIS: ア, ｶﾞ (half-width, written as ガ), ー, 一, the box piece
# 0x86A3 (BIG5 ═), 喰 (BIG5 0xC8A5, in the extension area's Japanese
# section), "end".
SJIS_IN = b"\x83\x41\xb6\xde\x81\x5b\x88\xea\x86\xa3\x8b\xf2 end\r\n"

# What the full recipes show, keyed by the codec they read with. In
# Shift-JIS the box piece is U+2501; in BIG5 HKSCS lacks 0xC8A5.
SHOWN = {
    "cp932": "一━ア中 end\r\n",
    "big5hkscs": "アガー一═\ufffd end\r\n",
}
# The quick look keeps at least this much.
QUICK = ["一", " end\r\n"]


def recipes(readme):
    """The code blocks of the section that start with "zanver", each as
    one shell command."""
    with open(readme, encoding="utf-8") as f:
        text = f.read()
    section = text.split("### Viewing the output", 1)[1].split("\n#", 1)[0]
    blocks = re.findall(r"(?:^    .*\n)+", section, re.M)
    found = ["\n".join(line[4:] for line in b.splitlines())
             for b in blocks if b.startswith("    zanver ")]
    assert len(found) >= 3, "recipes not found in README.md"
    return found


def main():
    zanver, readme = os.path.abspath(sys.argv[1]), sys.argv[2]
    folder = tempfile.mkdtemp(prefix="zanver-recipes-")
    failures = []
    try:
        for name, data in (("big5.txt", BIG5_IN), ("sjis.txt", SJIS_IN)):
            with open(os.path.join(folder, name), "wb") as f:
                f.write(data)
        for recipe in recipes(readme):
            command = zanver + recipe[len("zanver"):]
            proc = subprocess.run(["bash", "-o", "pipefail", "-c", command],
                                  cwd=folder, capture_output=True)
            if proc.returncode != 0:
                failures.append("%s: status %d, %r" % (recipe, proc.returncode,
                                                       proc.stderr))
                continue
            try:
                shown = proc.stdout.decode("utf-8")
            except UnicodeDecodeError as e:
                failures.append("%s: not UTF-8: %s" % (recipe, e))
                continue
            codec = next((c for c in SHOWN if '"%s"' % c in recipe), None)
            if codec is not None:
                if shown != SHOWN[codec]:
                    failures.append("%s:\n shows %r, want %r"
                                    % (recipe, shown, SHOWN[codec]))
            elif not all(w in shown for w in QUICK):
                failures.append("%s:\n shows %r, want %r in it"
                                % (recipe, shown, QUICK))
            print("ran", recipe.splitlines()[0], "->", repr(shown))
    finally:
        shutil.rmtree(folder, ignore_errors=True)
    for f in failures:
        print("FAIL " + f)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
