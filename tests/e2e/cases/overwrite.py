"""The overwrite question answered through a redirected standard input:
each byte is one key; an exhausted input counts as no."""

from common import IN_TEXT, NO, OK, OUT_TEXT, YES, question

OLD = b"old text\r\n"


def answer(label, keys, yes):
    return {
        "name": label, "args": ["b.txt", "o.txt"],
        "files": {"b.txt": IN_TEXT, "o.txt": OLD}, "stdin": keys,
        "stdout": b"",
        "stderr": question("o.txt") + (YES + OK if yes else NO),
        "exit": 0 if yes else 2,
        "expect_files": {"o.txt": OUT_TEXT if yes else OLD},
    }


CASES = [
    answer("y", b"y", True),
    answer("upper-y", b"Y", True),
    answer("enter", b"\r", True),
    # Only the first key counts; the rest of the input is not read.
    answer("y-then-more", b"yn\r", True),
    answer("n", b"n", False),
    answer("upper-n", b"N", False),
    answer("esc", b"\x1b", False),
    answer("line-feed-is-not-enter", b"\n", False),
    answer("ctrl-c-is-a-key", b"\x03", False),
    answer("other-letter", b"x", False),
    answer("y-with-high-bit", b"\xf9", False),
    answer("empty-input", b"", False),
    {"name": "assume-yes-no-question", "args": ["-y", "b.txt", "o.txt"],
     "files": {"b.txt": IN_TEXT, "o.txt": OLD}, "stdin": b"n",
     "stdout": b"", "stderr": b"",
     "expect_files": {"o.txt": OUT_TEXT}},
    {"name": "new-output-no-question", "args": ["b.txt", "o.txt"],
     "files": {"b.txt": IN_TEXT}, "stdin": b"n", "stdout": b"",
     "stderr": OK, "expect_files": {"o.txt": OUT_TEXT}},
    # An existing empty file is still an existing file.
    {"name": "empty-existing-output", "args": ["b.txt", "o.txt"],
     "files": {"b.txt": IN_TEXT, "o.txt": b""}, "stdin": b"",
     "stdout": b"", "stderr": question("o.txt") + NO, "exit": 2,
     "expect_files": {"o.txt": b""}},
]
