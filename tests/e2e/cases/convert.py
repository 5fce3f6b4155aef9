"""Both converters' byte classes and the -u and -s settings, through the
whole program."""

from common import OK


def case(name, args, data, want):
    return {"name": name, "args": args + ["in.txt"],
            "files": {"in.txt": data}, "stdout": want, "stderr": b""}


B2S = [
    # (name, options, BIG5 input, SJIS output)
    ("one", [], b"\xa4\x40", b"\x88\xea"),
    ("middle", [], b"\xa4\xa4", b"\x92\x86"),
    ("fullwidth-space", [], b"\xa1\x40", b"\x81\x40"),
    ("marker", [], b"\xa1\x5f", b"**"),
    ("marker-s", ["-s"], b"\xa1\x5f", b"\x81\x40"),
    ("you-fallback", [], b"\xa7\x41", b"\x9b\x95"),
    ("you-fallback-s", ["-s"], b"\xa7\x41", b"\x9b\x95"),
    ("you-user", ["-u"], b"\xa7\x41", b"\xeb\xa3"),
    ("she-fallback", [], b"\xa6\x6f", b"\x91\xbc"),
    ("she-user", ["-u"], b"\xa6\x6f", b"\xeb\xa2"),
    ("user-cell-marker", [], b"\xa4\x4e", b"**"),
    ("user-cell-s", ["-s"], b"\xa4\x4e", b"\x81\x40"),
    ("user-cell-u", ["-u"], b"\xa4\x4e", b"\xec\x45"),
    ("user-cell-us", ["-u", "-s"], b"\xa4\x4e", b"\xec\x45"),
    ("lead-then-lf", [], b"\xa4\r\n", b"\xa4\r\n"),
    ("invalid-trails", [], b"\xa4\xff\xa4\x7f\xa4\xa0\xa4\x20",
     b"\xa4\xff\xa4\x7f\xa4\xa0\xa4\x20"),
    ("single-then-pair", [], b"\x8e\xa4\x40", b"\x8e\x88\xea"),
    ("lone-lead-at-end", [], b"AB\xa4", b"AB\xa4"),
    ("lone-lead-before-eof", [], b"\xa4\x1a\x41", b"\xa4"),
]

S2B = [
    # (name, options, SJIS input, BIG5 output)
    ("one", [], b"\x88\xea", b"\xa4\x40"),
    ("fullwidth-space", [], b"\x81\x40", b"\xa1\x40"),
    ("hiragana", [], b"\x82\x9f", b"\xc6\xe7"),
    ("marker", [], b"\x81\xbe", b"**"),
    ("marker-s", ["-s"], b"\x81\xbe", b"\xa1\x40"),
    ("user-area-first", [], b"\xeb\x9f", b"\xba\xd0"),
    ("user-area-last", ["-s", "-u"], b"\xec\x9e", b"\xab\xa6"),
    ("user-area-outside", [], b"\xeb\x40", b"**"),
    ("user-area-outside-s", ["-s"], b"\xeb\x40", b"\xa1\x40"),
    # Half-width katakana: the BIG5 of the full-width form (ｱｲ: アイ); a
    # voiced mark joins its kana (ﾃﾞﾊﾞｲｽ: デバイス), ﾜﾞ stays two.
    ("halfwidth-kana", [], b"\xb1\xb2", b"\xc7\x7c\xc7\x7e"),
    ("halfwidth-voiced", [], b"\xc3\xde\xca\xde\xb2\xbd\x82\xc8",
     b"\xc7\xc3\xc7\xcc\xc7\x7e\xc7\xb5\xc7\x51"),
    ("halfwidth-wa-mark", [], b"\xdc\xde", b"\xc7\xeb\xa1\xa9"),
    ("halfwidth-s", ["-s"], b"\xca\xdf", b"\xc7\xcd"),
    ("invalid-trail", [], b"\x88\x7f\x88\xfd", b"\x88\x7f\x88\xfd"),
    ("lone-lead-at-end", [], b"AB\x88", b"AB\x88"),
]

CASES = (
    [case("j-" + n, ["-j"] + o, i, w) for n, o, i, w in B2S]
    + [case("b-" + n, ["-b"] + o, i, w) for n, o, i, w in S2B]
    + [
        # The user-defined area both ways: with -u BIG5 -> SJIS, then back.
        {"name": "user-chars-to-sjis",
         "args": ["-j", "-u", "in.txt", "mid.txt"],
         "files": {"in.txt": b"\xa7\x41\xa9\x70\xb1\x7a\xa6\x6f\xa4\x4e\n"},
         "stdout": b"", "stderr": OK,
         "expect_files": {
             "mid.txt": b"\xeb\xa3\xeb\xd2\xeb\xaf\xeb\xa2\xec\x45\r\n"}},
        case("user-chars-back-to-big5", ["-b"],
             b"\xeb\xa3\xeb\xd2\xeb\xaf\xeb\xa2\xec\x45\r\n",
             b"\xa7\x41\xa9\x70\xb1\x7a\xa6\x6f\xa4\x4e\r\n"),
    ]
)
