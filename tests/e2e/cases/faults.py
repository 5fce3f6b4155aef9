"""Failures the run reports instead of passing over them: an output that is
the input, an existing output that can't be read, directories, read and
write failures."""

from common import (IN_BIG5, NO, OK, TO_SJIS, YES, cant_find, cant_open,
                    cant_read, cant_write, question)

SAME = {"a.txt": IN_BIG5}


def same_file(name, output, links=(), keys=b"y", quiet=False):
    """The output names the input: refused like an output that can't be
    opened, after the question; the input stays as it was."""
    args = ["a.txt", output] + (["-y"] if quiet else [])
    if quiet:
        stderr = b""
    elif keys in (b"y", b"Y", b"\r"):
        stderr = question(output) + YES + cant_open(output)
    else:
        stderr = question(output) + NO
    return {"name": name, "host": "posix", "args": args, "files": SAME,
            "links": list(links), "dirs": ["sub"], "stdin": keys, "stdout": b"",
            "stderr": stderr,
            "exit": 3 if quiet or keys in (b"y", b"Y", b"\r") else 2,
            "expect_files": {"a.txt": IN_BIG5}}


def stdout_is_input(name, target, links=(), quiet=False, append=True):
    """Standard output is the input file, however it got there: refused
    like an output that can't be written; nothing is written."""
    return {"name": name, "host": "posix",
            "args": (["-y"] if quiet else []) + ["a.txt"], "files": SAME,
            "links": list(links), "stdout_to": target,
            "stdout_append": append,
            "stderr": b"" if quiet else
            b"can't write standard output: it is the input file 'a.txt'\r\n",
            "exit": 3, "expect_files": {"a.txt": IN_BIG5}}


BIG = b"\xa4\x40" * 3000  # more than one output buffer

CASES = [
    same_file("same-name", "a.txt"),
    same_file("same-name-quiet", "a.txt", quiet=True),
    same_file("same-name-declined", "a.txt", keys=b"n"),
    same_file("other-spelling", "./sub/../a.txt", keys=b"\r"),
    same_file("absolute-spelling", "{dir}/a.txt"),
    same_file("hard-link", "h.txt", links=[("hardlink", "a.txt", "h.txt")]),
    same_file("hard-link-quiet", "h.txt",
              links=[("hardlink", "a.txt", "h.txt")], quiet=True),
    same_file("symlink", "s.txt", links=[("symlink", "a.txt", "s.txt")]),
    same_file("symlink-quiet", "s.txt", links=[("symlink", "a.txt", "s.txt")],
              quiet=True),
    stdout_is_input("stdout-appends-to-input", "a.txt"),
    stdout_is_input("stdout-appends-to-input-quiet", "a.txt", quiet=True),
    stdout_is_input("stdout-appends-to-hard-link", "h.txt",
                    links=[("hardlink", "a.txt", "h.txt")]),
    # Standard output elsewhere in the same folder is no concern.
    {"name": "stdout-to-another-file", "host": "posix", "args": ["a.txt"],
     "files": SAME, "stdout_to": "b.txt", "stderr": b"",
     "expect_files": {"a.txt": IN_BIG5, "b.txt": TO_SJIS["big5"]}},
    # The question comes whenever something is at the output path, also
    # when it can't be read: a file without permissions, a dangling link.
    {"name": "unreadable-output-is-asked", "host": "posix",
     "args": ["b.txt", "o.txt"], "files": {"b.txt": IN_BIG5, "o.txt": b"x"},
     "modes": {"o.txt": 0o000}, "stdin": b"n", "stdout": b"",
     "stderr": question("o.txt") + NO, "exit": 2,
     "expect_files": {}},
    {"name": "dangling-link-is-asked", "host": "posix",
     "args": ["b.txt", "o.txt"], "files": {"b.txt": IN_BIG5},
     "links": [("symlink", "gone/x.txt", "o.txt")], "stdin": b"n",
     "stdout": b"", "stderr": question("o.txt") + NO, "exit": 2},
    {"name": "directory-as-output", "args": ["b.txt", "d"],
     "files": {"b.txt": IN_BIG5}, "dirs": ["d"], "stdin": b"y",
     "stdout": b"", "stderr": question("d") + YES + cant_open("d"),
     "exit": 3},
    {"name": "directory-as-input", "args": ["d", "o.txt"], "dirs": ["d"],
     "stdout": b"", "stderr": cant_find("d"), "exit": 1,
     "expect_files": {"o.txt": None}},
    {"name": "directory-as-input-quiet", "args": ["-y", "."],
     "stdout": b"", "stderr": b"", "exit": 1},
    # Write failures: the device is full. Small outputs fail when the file
    # is closed, large ones while converting; neither is success.
    {"name": "full-device-small", "host": "linux",
     "args": ["b.txt", "/dev/full"], "files": {"b.txt": IN_BIG5},
     "stdin": b"y", "stdout": b"",
     "stderr": question("/dev/full") + YES + cant_write("/dev/full"),
     "exit": 3},
    {"name": "full-device-large", "host": "linux",
     "args": ["-y", "b.txt", "/dev/full"], "files": {"b.txt": BIG},
     "stdout": b"", "stderr": b"", "exit": 3},
    {"name": "full-device-empty-input", "host": "linux",
     "args": ["e.txt", "/dev/full"], "files": {"e.txt": b""},
     "stdin": b"y", "stdout": b"",
     "stderr": question("/dev/full") + YES + OK},
    {"name": "full-stdout", "host": "linux", "args": ["b.txt"],
     "files": {"b.txt": IN_BIG5}, "stdout_to": "/dev/full",
     "stderr": b"can't write standard output\r\n", "exit": 3},
    {"name": "full-stdout-large", "host": "linux", "args": ["b.txt"],
     "files": {"b.txt": BIG}, "stdout_to": "/dev/full",
     "stderr": b"can't write standard output\r\n", "exit": 3},
    {"name": "full-stdout-usage", "host": "linux", "args": ["-h"],
     "stdout_to": "/dev/full",
     "stderr": b"can't write standard output\r\n", "exit": 3},
    {"name": "empty-input-to-full-stdout", "host": "linux", "args": ["e.txt"],
     "files": {"e.txt": b""}, "stdout_to": "/dev/full", "stderr": b""},
    # Read failure: the process's own memory file fails with EIO at 0.
    {"name": "read-failure", "host": "linux", "args": ["/proc/self/mem"],
     "stdout": b"", "stderr": cant_read("/proc/self/mem"), "exit": 1},
    {"name": "read-failure-with-output", "host": "linux",
     "args": ["/proc/self/mem", "o.txt"], "stdout": b"",
     "stderr": cant_read("/proc/self/mem"), "exit": 1,
     "expect_files": {"o.txt": b""}},
    {"name": "read-failure-quiet", "host": "linux",
     "args": ["-y", "/proc/self/mem"], "stdout": b"", "stderr": b"",
     "exit": 1},
]
