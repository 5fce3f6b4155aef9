"""UTF-8 out (-w) with every mode, UTF-8 in (-wj, -wb) with -u and -s,
what -v says, and the bytes before the first decisive one read from a
pipe. The characters themselves are the unit tests' (every cell both
ways); here the program's choices around them."""

from common import COPY, INPUTS, OK


def u8(text):
    """A str as the program writes it into UTF-8: LF as CR LF."""
    return text.replace("\n", "\r\n").encode("utf-8")


# The three inputs of common.py read as each code (U+FFFD for a byte that
# is no character of it).
READ_BIG5 = {
    "none": u8("\ufffd\ufffdA\u89dc"),      # E0 86: a lead, no trail byte
    "sjis": u8("\ufffd\ufffd\u4e00"),       # 88, 9F: single bytes
    "big5": u8("\u4e00\ufffd\ufffd"),       # 88; EA, a lead byte at the end
}
READ_SJIS = {
    "none": u8("\u7155A\u6f86"),
    "sjis": u8("\u4e9c\uff64@"),            # A4: the half-width katakana
    "big5": u8("\uff64@\u4e00"),
}
# mode option -> what -w writes for NONE, SJIS and BIG5 input.
DISPATCH_W = {
    "-a": (COPY, READ_SJIS, READ_BIG5),
    "-aj": (COPY, COPY, READ_BIG5),
    "-ab": (COPY, READ_SJIS, COPY),
    "-j": (READ_BIG5, READ_BIG5, READ_BIG5),
    "-b": (READ_SJIS, READ_SJIS, READ_SJIS),
}

# UTF-8 with a byte-order mark: 中 (BIG5 A4 A4, SJIS 92 86), 你 (BIG5 only:
# with -u the user-defined code EB A3, else the stand-in 尓 9B 95), the
# kana ｶﾞ (one BIG5 character, two bytes of Shift-JIS), 😀 (neither code),
# a broken sequence (E4 B8 then "x").
UTF8_IN = ("\ufeff\u4e2d\u4f60\uff76\uff9e\U0001F600\n".encode("utf-8")
           + b"\xe4\xb8x")
TO_SJIS = {
    (): b"\x92\x86\x9b\x95\xb6\xde**\r\n**x",
    ("-u",): b"\x92\x86\xeb\xa3\xb6\xde**\r\n**x",
    ("-s",): b"\x92\x86\x9b\x95\xb6\xde\x81\x40\r\n**x",
    ("-u", "-s"): b"\x92\x86\xeb\xa3\xb6\xde\x81\x40\r\n**x",
}
TO_BIG5 = {
    (): b"\xa4\xa4\xa7\x41\xc7\xa8**\r\n**x",
    ("-u",): b"\xa4\xa4\xa7\x41\xc7\xa8**\r\n**x",
    ("-s",): b"\xa4\xa4\xa7\x41\xc7\xa8\xa1\x40\r\n**x",
    ("-u", "-s"): b"\xa4\xa4\xa7\x41\xc7\xa8\xa1\x40\r\n**x",
}


def case(name, args, data, stdout, stderr=b""):
    return {"name": name, "args": list(args) + ["in.txt"],
            "files": {"in.txt": data}, "stdout": stdout, "stderr": stderr}


CASES = [
    case("w%s-%s" % (mode, kind), ["-w", mode], INPUTS[kind], row[i][kind])
    for mode, row in DISPATCH_W.items()
    for i, kind in enumerate(["none", "sjis", "big5"])
] + [
    case("wj%s" % "".join(flags), ["-wj"] + list(flags), UTF8_IN, want)
    for flags, want in TO_SJIS.items()
] + [
    case("wb%s" % "".join(flags), ["-wb"] + list(flags), UTF8_IN, want)
    for flags, want in TO_BIG5.items()
] + [
    # -w changes nothing where the output is Shift-JIS or BIG5 anyway;
    # the last mode word wins, as always.
    case("w-with-wj", ["-w", "-wj"], UTF8_IN, TO_SJIS[()]),
    case("wb-then-w", ["-wb", "-w"], UTF8_IN, TO_BIG5[()]),
    case("wj-then-j", ["-wj", "-j"], b"\xa4\x40", b"\x88\xea"),
    # An unknown neighbour of the words is ignored like any unknown word.
    case("wx-ignored", ["-wx"], b"\xa4\x40", b"\x88\xea"),
    # -s: a BIG5 pair with no character is U+3000; a byte that is none
    # stays U+FFFD.
    case("w-s", ["-w", "-j", "-s"], b"\xa3\xc0\x80", u8("\u3000\ufffd")),
    # The user-defined codes read as their hanzi only with -u.
    case("w-user-area", ["-w", "-b"], b"\xeb\xa3", u8("\ufffd")),
    case("w-user-area-u", ["-w", "-b", "-u"], b"\xeb\xa3", u8("\u4f60")),
    # Read into UTF-8, the output file gets no byte-order mark.
    {"name": "w-to-file", "args": ["-w", "in.txt", "out.txt"],
     "files": {"in.txt": b"\xa4\x40\n"}, "stdout": b"", "stderr": OK,
     "expect_files": {"out.txt": u8("\u4e00\n")}},
    # -v names the direction and says how the broken characters went out.
    case("v-big5", ["-w", "-j", "-v"], b"\xa4\x40\xa3\xc0\xa4",
         u8("\u4e00\ufffd\ufffd"),
         b"BIG5 -> UTF-8 (-j): 3 characters, 0 folded, 1 without a "
         b"counterpart (U+FFFD), 1 broken character written as U+FFFD\r\n"),
    case("v-sjis", ["-w", "-v", "-s"], b"\x88\xea\n", u8("\u4e00\n"),
         b"Shift-JIS -> UTF-8: 2 characters, 0 folded, 0 without a "
         b"counterpart (U+3000)\r\n"),
    case("v-wj", ["-wj", "-v"], UTF8_IN, TO_SJIS[()],
         b"UTF-8 -> Shift-JIS: 8 characters, 1 folded, 1 without a "
         b"counterpart (**), 1 broken character written as **\r\n"),
    case("v-wb", ["-wb", "-v", "-s"], "\u4e2d".encode("utf-8"), b"\xa4\xa4",
         b"UTF-8 -> BIG5: 1 character, 0 folded, 0 without a counterpart "
         b"(full-width space)\r\n"),
] + [
    # From a pipe, the analysing modes write at once what every converter
    # writes alike; into UTF-8 that is ASCII only: 0x80 and 0xA0 before
    # the first decisive byte are U+FFFD.
    {"name": "pipe-w%s" % mode, "host": "posix",
     "args": ["-w", mode, "/dev/stdin"], "stdin": b"ab\x80\xa0\n\xa4\x40",
     "stdout": u8("ab\ufffd\ufffd\n\u4e00"), "stderr": b""}
    for mode in ("-a", "-aj")
]
