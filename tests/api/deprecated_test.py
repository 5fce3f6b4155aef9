#!/usr/bin/env python3
"""The calls kept from version 2 warn where a program calls one.

    deprecated_test.py CXX INCLUDE_DIR...

Compiles (without linking) a file that calls each of them, as C++ with
CXX and as C99 with cc where there is one, under -Werror: each call must
fail the build with a warning that it is deprecated and names the call to
use instead; with ZANVER_DISABLE_DEPRECATE_WARNINGS defined the same file
builds clean, and so does a file that calls every call of version 3.
"""

import os
import shutil
import subprocess
import sys
import tempfile

# Each deprecated call, how a version 2 program calls it, and the call the
# warning must name.
DEPRECATED = [
    ("zanver_detector_new", "d = zanver_detector_new(0);", "zanver_detector_open"),
    ("zanver_detector_free", "zanver_detector_free(d);", "zanver_detector_close"),
    ("zanver_detector_result", "zanver_detector_result(d, &r);", "zanver_detector_get"),
    ("zanver_detect_feed", "zanver_detect_feed(d, buf, 1);", "zanver_detector_feed"),
    ("zanver_detect_finish", "zanver_detect_finish(d);", "zanver_detector_finish"),
    ("zanver_detect", "zanver_detect(buf, 1, 0);", "zanver_detect_buffer"),
    ("zanver_open", "c = zanver_open(0, 0);", "zanver_converter_open"),
    ("zanver_close", "zanver_close(c);", "zanver_converter_close"),
    ("zanver_get_counts", "zanver_get_counts(c, &n);", "zanver_converter_counts"),
    ("zanver_apply_reading_rules",
     "zanver_apply_reading_rules(buf, 1, &ended, 0);", "zanver_reading_rules"),
    ("zanver_convert_buffer", "zanver_convert_buffer(0, 0, buf, 1, buf, 2);",
     "zanver_convert_whole"),
]

CURRENT = """
  zanver_detection found;
  zanver_direction dir;
  size_t size = 1;
  zanver_detector_open(&d, 0);
  zanver_detector_feed(d, buf, 1);
  zanver_detector_finish(d);
  zanver_detector_get(d, &r, sizeof r);
  zanver_detector_close(d);
  zanver_detect_buffer(buf, 1, 0, &found, sizeof found);
  zanver_direction_for(&found, &dir);
  zanver_direction_for_mode(&found, ZANVER_MODE_ANALYSE, ZANVER_WRITE_UTF8,
                            &dir);
  zanver_converter_open(&c, dir, 0);
  zanver_converter_counts(c, &n, sizeof n);
  zanver_reset(c);
  zanver_set_unit_callback(c, 0, 0);
  zanver_max_output(c, 1);
  zanver_converter_close(c);
  zanver_reading_rules(buf, &size, 0);
  zanver_convert_whole(ZANVER_COPY, 0, buf, 1, buf, &size);
  (void)zanver_status_text(ZANVER_OK);
  (void)zanver_version_string();
  (void)zanver_version_number();
"""


def source(body):
    return ("#include <zanver.h>\n"
            "int calls(void);\n"
            "int calls(void) {\n"
            "  unsigned char buf[2] = {'a', 'b'};\n"
            "  zanver_detector* d = 0;\n"
            "  zanver_converter* c = 0;\n"
            "  zanver_detection r;\n"
            "  zanver_counts n;\n"
            "  int ended = 0;\n"
            "  (void)buf; (void)d; (void)c; (void)r; (void)n; (void)ended;\n"
            + body + "  return 0;\n}\n")


def compile_source(command, path, defines=()):
    run = subprocess.run(command + list(defines) + ["-c", path, "-o", os.devnull],
                         capture_output=True, text=True)
    return run.returncode, run.stdout + run.stderr


def main():
    cxx, includes = sys.argv[1], sys.argv[2:]
    flags = ["-fsyntax-only", "-Wall", "-Wextra", "-Werror"] + ["-I" + i for i in includes]
    compilers = [("C++", [cxx, "-x", "c++", "-std=c++17"] + flags)]
    cc = shutil.which("cc")
    if cc:
        compilers.append(("C", [cc, "-x", "c", "-std=c99", "-Wpedantic"] + flags))
    failures = []
    with tempfile.TemporaryDirectory() as work:
        old = os.path.join(work, "old.c")
        with open(old, "w") as f:
            f.write(source("".join("  " + call + "\n" for _, call, _ in DEPRECATED)))
        new = os.path.join(work, "new.c")
        with open(new, "w") as f:
            f.write(source(CURRENT))
        for language, command in compilers:
            status, output = compile_source(command, old)
            if status == 0:
                failures.append(language + ": the version 2 calls build without a warning")
            for name, _, instead in DEPRECATED:
                said = [line for line in output.splitlines()
                        if name + "'" in line.replace("\u2019", "'").replace("(", "'")
                        and "deprecated" in line and instead in line]
                if not said:
                    failures.append("%s: no deprecation warning for %s naming %s"
                                    % (language, name, instead))
            status, output = compile_source(command, old,
                                            ["-DZANVER_DISABLE_DEPRECATE_WARNINGS"])
            if status != 0:
                failures.append(language + ": with ZANVER_DISABLE_DEPRECATE_WARNINGS:\n" + output)
            status, output = compile_source(command, new)
            if status != 0:
                failures.append(language + ": the version 3 calls:\n" + output)
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main())
