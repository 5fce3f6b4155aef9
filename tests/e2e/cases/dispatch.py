"""Which converter runs for each mode and detected kind. The inputs are
built so that the copy and the two converters all write something
different (see common.py)."""

from common import DISPATCH, INPUTS

# Japanese in UTF-8: as bytes, E6 would skip 97 and A5 would decide BIG5.
UTF8_TEXT = "日本語のテキスト\n".encode("utf-8")

CASES = [
    {"name": "%s-%s" % (mode[1:], kind), "args": [mode, "in.txt"],
     "files": {"in.txt": INPUTS[kind]}, "stdout": row[i][kind],
     "stderr": b""}
    for mode, row in DISPATCH.items()
    for i, kind in enumerate(["none", "sjis", "big5"])
] + [
    # Detection examines each character start: a letter in front changes
    # nothing, and the BIG5 character after it is found.
    {"name": "lead-after-one-letter-is-seen", "args": ["in.txt"],
     "files": {"in.txt": b"A\xa4\x40"}, "stdout": b"A\x88\xea",
     "stderr": b""},
    {"name": "lead-after-two-letters-is-seen", "args": ["in.txt"],
     "files": {"in.txt": b"AB\xa4\x40"}, "stdout": b"AB\x88\xea",
     "stderr": b""},
    # Shift-JIS after an odd number of ASCII bytes: its hiragana trail
    # bytes (0xA0, 0xA2) are never examined.
    {"name": "sjis-after-one-letter-is-seen", "args": ["in.txt"],
     "files": {"in.txt": b"A\x88\x9f"}, "stdout": b"A\xa8\xc8",
     "stderr": b""},
    # The trail byte after 0xE0-0xEE (here A4) is skipped unseen.
    {"name": "trail-of-lead-in-both-is-skipped", "args": ["in.txt"],
     "files": {"in.txt": b"\xe0\xa4\x41"}, "stdout": b"\xe0\xa4\x41",
     "stderr": b""},
    # A CR LF counts as one byte and is a single byte.
    {"name": "crlf-then-big5", "args": ["in.txt"],
     "files": {"in.txt": b"AB\r\n\xa4\x40"}, "stdout": b"AB\r\n\x88\xea",
     "stderr": b""},
    # UTF-8 text is neither code in the analysing modes: copied. -j and -b
    # convert whatever the input holds.
] + [
    {"name": "utf8-copied%s" % mode, "args": list(opt) + ["in.txt"],
     "files": {"in.txt": data}, "stdout": data.replace(b"\n", b"\r\n"),
     "stderr": b""}
    for mode, opt in (("", ()), ("-a", ("-a",)), ("-aj", ("-aj",)),
                      ("-ab", ("-ab",)))
    for data in (UTF8_TEXT, b"\xef\xbb\xbfhello\n")
] + [
    {"name": "utf8-mark-copied-whatever-follows", "args": ["in.txt"],
     "files": {"in.txt": b"\xef\xbb\xbf\xa4\x40"},
     "stdout": b"\xef\xbb\xbf\xa4\x40", "stderr": b""},
    {"name": "utf8-converted-by-j", "args": ["-j", "in.txt"],
     "files": {"in.txt": b"\xef\xbb\xbfhello"},
     "stdout": b"**\x95\xcbello", "stderr": b""},  # EF BB, BF 68 as BIG5
    {"name": "utf8-converted-by-b", "args": ["-b", "in.txt"],
     "files": {"in.txt": b"\xe3\x82\xa2"},
     "stdout": b"**\xa1\x75", "stderr": b""},  # E3 82, then A2 as the kana \uff62
    # The first decisive byte decides: BIG5 here, though SJIS follows.
    {"name": "first-decisive-byte-wins", "args": ["in.txt"],
     "files": {"in.txt": b"\xa4\x40\x88\xea\x88\xea"},
     "stdout": b"\x88\xea\x88\xea\x88\xea", "stderr": b""},
]
