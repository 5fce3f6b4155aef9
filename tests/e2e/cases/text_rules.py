"""Text mode: every CR dropped on reading, 0x1A ends the input, every LF
written as CR LF, on every stream."""

from common import OK, USAGE, cant_find

# (label, input bytes, output bytes) for plain ASCII through the copy.
RULES = [
    ("crlf-kept", b"A\r\nB", b"A\r\nB"),
    ("bare-cr-dropped", b"A\rB", b"AB"),
    ("bare-lf-becomes-crlf", b"A\nB", b"A\r\nB"),
    ("cr-cr-lf", b"A\r\r\n", b"A\r\n"),
    ("lf-cr", b"A\n\rB\n", b"A\r\nB\r\n"),
    ("eof-ends-input", b"A\x1aB\nC", b"A"),
    ("eof-first", b"\x1aAB", b""),
    ("only-crs", b"\r\r\r", b""),
    ("empty", b"", b""),
    ("controls-unchanged", b"\x00\x01\x7f\x80\xa0\xff\t", b"\x00\x01\x7f\x80\xa0\xff\t"),
    ("cr-inside-a-pair", b"\x41\x42\xe0\r\x40", b"\x41\x42\xe0\x40"),
    ("long-text", b"abc\r\n" * 3000, b"abc\r\n" * 3000),
]

CASES = [
    {"name": "stdout-" + label, "args": ["-ab", "in.txt"],
     "files": {"in.txt": data}, "stdout": want, "stderr": b""}
    for label, data, want in RULES
] + [
    {"name": "file-" + label, "args": ["-ab", "in.txt", "o.txt"],
     "files": {"in.txt": data}, "stdout": b"", "stderr": OK,
     "expect_files": {"o.txt": want}}
    for label, data, want in RULES
] + [
    # The error stream and the usage text keep the rule too.
    {"name": "usage-crlf", "args": [], "stdout": USAGE},
    {"name": "error-stream-crlf", "args": ["x"], "stdout": b"",
     "stderr": cant_find("x"), "exit": 1},
    # A 0x1A in front of a decisive byte leaves detection nothing to see.
    {"name": "eof-hides-big5-from-detection", "args": ["in.txt"],
     "files": {"in.txt": b"\x1a\xa4\x40"}, "stdout": b"", "stderr": b""},
]
