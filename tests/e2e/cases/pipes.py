"""Inputs that cannot be set back to their start: standard input named as
/dev/stdin (a pipe here) and a FIFO, in every mode. Each gives the same
bytes as the same input in a file; the analysing modes keep what the
detection read, in memory and beyond that in a temporary file."""

from common import DISPATCH, INPUTS, OK, TO_SJIS, IN_BIG5

# Long enough that the detection reads past what is kept in memory before
# the BIG5 character at the end decides; CRs and a 0x1A on the way.
LONG_IN = b"abc\r\n" * 200000 + b"\xa4\x40\r\nend\x1a\xa4\x40"
LONG_OUT = {
    "-a": b"abc\r\n" * 200000 + b"\x88\xea\r\nend",
    "-aj": b"abc\r\n" * 200000 + b"\x88\xea\r\nend",
    "-ab": b"abc\r\n" * 200000 + b"\xa4\x40\r\nend",
    "-j": b"abc\r\n" * 200000 + b"\x88\xea\r\nend",
    "-b": b"abc\r\n" * 200000 + b"\xa1\x4e\x40\r\nend",
}


def stdin_case(name, mode, data, want):
    return {"name": "stdin-%s%s" % (name, mode), "host": "posix",
            "args": [mode, "/dev/stdin"], "stdin": data, "stdout": want,
            "stderr": b""}


def fifo_case(name, mode, data, want):
    return {"name": "fifo-%s%s" % (name, mode), "host": "posix",
            "args": [mode, "in.fifo"], "fifos": {"in.fifo": data},
            "stdout": want, "stderr": b""}


CASES = [
    make(kind, mode, INPUTS[kind], row[i][kind])
    for make in (stdin_case, fifo_case)
    for mode, row in DISPATCH.items()
    for i, kind in enumerate(["none", "sjis", "big5"])
] + [
    make("long", mode, LONG_IN, LONG_OUT[mode])
    for make in (stdin_case, fifo_case)
    for mode in DISPATCH
] + [
    # Into a named output file, the default mode.
    {"name": "stdin-to-file", "host": "posix",
     "args": ["/dev/stdin", "o.txt"], "stdin": IN_BIG5, "stdout": b"",
     "stderr": OK, "expect_files": {"o.txt": TO_SJIS["big5"]}},
    {"name": "fifo-empty", "host": "posix", "args": ["in.fifo"],
     "fifos": {"in.fifo": b""}, "stdout": b"", "stderr": b""},
]
