"""The analysing modes take the byte scan's decision only when the first
64 KiB of the input read as text of the decided code; otherwise the input
is copied. The thresholds, case by case, then small files of other codes
that the tests make themselves with Python's codecs, and Windows Shift-JIS
with IBM extension codes.

Each input is classified by what `zanver -a` writes for it: the copy (the
text rules only), or what -j (from BIG5) or -b (from SJIS) writes.
"""

import pytest

from conftest import run_zanver

WINDOW = 64 * 1024


def text_rules(data):
    """The copy: CR dropped, nothing from the first 0x1A on, LF as CR LF."""
    data = data.split(b"\x1a", 1)[0].replace(b"\r", b"")
    return data.replace(b"\n", b"\r\n")


def convert(zanver, tmp_path, data, mode):
    src = tmp_path / "in.txt"
    dst = tmp_path / "out.txt"
    src.write_bytes(data)
    if dst.exists():
        dst.unlink()
    r = run_zanver(zanver, ["-y", mode, "in.txt", "out.txt"], cwd=tmp_path)
    assert r.returncode == 0, r.stderr
    return dst.read_bytes()


def detected(zanver, tmp_path, data):
    """BIG5, SJIS or NONE, as -a treats the input."""
    out = convert(zanver, tmp_path, data, "-a")
    if out == text_rules(data):
        # Each input has a character that either conversion changes.
        assert out != convert(zanver, tmp_path, data, "-j")
        assert out != convert(zanver, tmp_path, data, "-b")
        return "NONE"
    if out == convert(zanver, tmp_path, data, "-j"):
        return "BIG5"
    assert out == convert(zanver, tmp_path, data, "-b")
    return "SJIS"


def pairs(code, n):
    return code * n


HANZI, HANZI_LOW = b"\xa4\xa4", b"\xa4\x40"
BROKEN = b"\xa4\n"
FILL = b"a"

THRESHOLDS = [
    # BIG5 pairs of the hanzi leads 0xA4-0xF8 and their trail bytes
    # 0x40-0x7E: none of at least 6, fewer than 1 in 16 of at least 32, or
    # more than 15 in 16 of at least 32 are not BIG5.
    ("5 hanzi pairs, no low trail", HANZI * 5, "BIG5"),
    ("6 hanzi pairs, no low trail", HANZI * 6, "NONE"),
    ("31 hanzi pairs, no low trail", HANZI * 31, "NONE"),
    ("30 + 1 low trail", HANZI * 30 + HANZI_LOW, "BIG5"),
    ("30 + 2 low trails", HANZI * 30 + HANZI_LOW * 2, "BIG5"),
    ("31 + 1 low trail", HANZI * 31 + HANZI_LOW, "NONE"),
    ("6 pairs of lead 0xF8", b"\xf8\xf8" * 6, "NONE"),
    ("31 low trails", HANZI_LOW * 31, "BIG5"),
    ("30 of 32 low trails", HANZI_LOW * 30 + HANZI * 2, "BIG5"),
    ("31 of 32 low trails", HANZI_LOW * 31 + HANZI, "NONE"),
    ("32 low trails", HANZI_LOW * 32, "NONE"),
    ("box pieces 0xF9 never count",
     HANZI_LOW + HANZI * 30 + b"\xf9\xf9" * 40, "BIG5"),
    ("symbols 0xA1 never count",
     HANZI_LOW + HANZI * 30 + b"\xa1\xa1" * 40, "BIG5"),
    ("symbols 0xA3 never count",
     HANZI_LOW + HANZI * 30 + b"\xa3\xbc" * 40, "BIG5"),
    ("symbols with low trails never count",
     HANZI_LOW * 30 + HANZI * 2 + b"\xa1\x40" * 40, "BIG5"),
    ("5 + 1 symbol, no low trail", HANZI * 5 + b"\xa1\xa1", "BIG5"),
    # Broken lead bytes: at least 4, and more than 1 in 5 lead bytes.
    ("4 broken + 16 pairs", BROKEN * 4 + HANZI_LOW * 16, "BIG5"),
    ("4 broken + 15 pairs", BROKEN * 4 + HANZI_LOW * 15, "NONE"),
    ("3 broken, 1 pair", BROKEN * 3 + HANZI_LOW, "BIG5"),
    ("4 broken, 1 pair", BROKEN * 4 + HANZI_LOW, "NONE"),
    # The reading rules come first: a CR is dropped, so A4 CR LF is a
    # broken lead byte and A4 CR 40 a pair.
    ("A4 CR LF is broken", b"\xa4\r\n" * 4 + HANZI_LOW * 15, "NONE"),
    ("A4 CR 40 is a pair", b"\xa4\r\x40" * 4 + HANZI_LOW * 15, "BIG5"),
    # The window: the first 64 KiB after the reading rules.
    ("broken past the window",
     HANZI_LOW + FILL * (WINDOW - 2) + BROKEN * 10, "BIG5"),
    ("broken at the window's end",
     HANZI_LOW + FILL * (WINDOW - 22) + BROKEN * 10, "NONE"),
    ("CRs do not count in the window",
     HANZI_LOW + b"\r" * 100 + FILL * (WINDOW - 22) + BROKEN * 10, "NONE"),
    ("a lead byte last in the window is not counted",
     HANZI_LOW + BROKEN * 3 + FILL * (WINDOW - 9) + b"\xa4\n", "BIG5"),
    ("one byte earlier it is",
     HANZI_LOW + BROKEN * 3 + FILL * (WINDOW - 10) + b"\xa4\na", "NONE"),
    ("the window's last lead byte at the input's end",
     HANZI_LOW + BROKEN * 3 + b"\xa4", "BIG5"),
    # SJIS: broken lead bytes only; 0xF0-0xFC are lead bytes, 0xEF and
    # 0xFD-0xFF not.
    ("SJIS, 3 broken", b"\x88\n" * 3 + b"\x88\xea", "SJIS"),
    ("SJIS, 4 broken", b"\x88\n" * 4 + b"\x88\xea\xa4\x40", "NONE"),
    ("SJIS pairs never fail the low-trail test", b"\x88\xa0" * 40, "SJIS"),
    ("SJIS, Windows lead bytes broken", b"\x88\xea" + b"\xfa\n" * 4, "NONE"),
    ("SJIS, 0xEF and 0xFD are single bytes",
     b"\x88\xea" + b"\xef\n\xfd\n" * 4, "SJIS"),
]


@pytest.mark.parametrize("data,want", [(d, w) for _, d, w in THRESHOLDS],
                         ids=[name for name, _, _ in THRESHOLDS])
def test_thresholds(zanver, tmp_path, data, want):
    assert detected(zanver, tmp_path, data) == want


JAPANESE = ("\u65e5\u672c\u8a9e\u306e\u6587\u7ae0\u3067\u3059\u3002\u3053"
            "\u308c\u306f\u691c\u51fa\u306e\u305f\u3081\u306e\u8a66\u9a13"
            "\u7528\u306e\u6587\u3067\u3059\u3002\u6771\u4eac\u90fd\u3067"
            "\u96e8\u304c\u964d\u3063\u3066\u3044\u307e\u3059\u3002\u79c1"
            "\u305f\u3061\u306f\u6bce\u65e5\u65b0\u805e\u3092\u8aad\u307f"
            "\u307e\u3059\u3002")
SIMPLIFIED = ("\u8fd9\u662f\u4e00\u4e2a\u7528\u4e8e\u68c0\u6d4b\u7684\u6d4b"
              "\u8bd5\u6587\u672c\u3002\u6211\u4eec\u6bcf\u5929\u90fd\u5728"
              "\u5b66\u4e60\u65b0\u7684\u77e5\u8bc6\uff0c\u4e2d\u534e\u4eba"
              "\u6c11\u5171\u548c\u56fd\u7684\u9996\u90fd\u662f\u5317\u4eac"
              "\u3002")
TRADITIONAL = ("\u9019\u662f\u4e00\u500b\u7528\u65bc\u6aa2\u6e2c\u7684\u6e2c"
               "\u8a66\u6587\u672c\u3002\u6211\u5011\u6bcf\u5929\u90fd\u5728"
               "\u5b78\u7fd2\u65b0\u7684\u77e5\u8b58\uff0c\u4e2d\u83ef\u6c11"
               "\u570b\u7684\u9996\u90fd\u662f\u81fa\u5317\u3002")
KOREAN = ("\uc774\uac83\uc740 \uac80\ucd9c\uc744 \uc704\ud55c \uc2dc\ud5d8"
          "\uc6a9 \ubb38\uc7a5\uc785\ub2c8\ub2e4. \ub300\ud55c\ubbfc\uad6d"
          "\uc758 \uc218\ub3c4\ub294 \uc11c\uc6b8\uc785\ub2c8\ub2e4. \uc6b0"
          "\ub9ac\ub294 \ub9e4\uc77c \uc2e0\ubb38\uc744 \uc77d\uc2b5\ub2c8"
          "\ub2e4.")
FRENCH = ("\u201cD\xe9j\xe0 vu\u201d \xe0 No\xebl: caf\xe9, th\xe9, pur\xe9e, "
          "souffl\xe9, fianc\xe9, pass\xe9, r\xe9sum\xe9 \u2014 na\xefve "
          "se\xf1or, M\xfcller\u2019s Br\xe4u, \xe0 c\xf4t\xe9\u2026")


def document(text, codec, lines=3):
    """A few lines of text in the codec, with a title line in ASCII."""
    body = "\n".join([text] * lines)
    return ("Title: sample\n" + body + "\n").encode(codec)


OTHER_CODES = [
    ("EUC-JP", document(JAPANESE, "euc_jp")),
    ("GB2312", document(SIMPLIFIED, "gb2312")),
    ("GB18030", document(SIMPLIFIED + "\u4e02\u4e04\u4e05\u20ac", "gb18030")),
    ("EUC-KR", document(KOREAN, "euc_kr")),
    ("Windows-1252", document(FRENCH, "cp1252")),
]


@pytest.mark.parametrize("data", [d for _, d in OTHER_CODES],
                         ids=[name for name, _ in OTHER_CODES])
def test_other_codes_are_copied(zanver, tmp_path, data):
    assert detected(zanver, tmp_path, data) == "NONE"
    # The other analysing modes copy it too; the forced ones still convert.
    for mode in ("-aj", "-ab"):
        assert convert(zanver, tmp_path, data, mode) == text_rules(data)
    for mode in ("-j", "-b"):
        assert convert(zanver, tmp_path, data, mode) != text_rules(data)


@pytest.mark.parametrize("data,want", [
    (document(TRADITIONAL, "cp950"), "BIG5"),
    (document(JAPANESE, "cp932"), "SJIS"),
], ids=["BIG5", "Shift-JIS"])
def test_own_codes_are_converted(zanver, tmp_path, data, want):
    assert detected(zanver, tmp_path, data) == want


# Windows Shift-JIS: the family names with IBM extension codes (FBFC, FAB1)
# between JIS X 0208 characters, and the IBM forms of small roman numerals
# and kabushiki (FA40, FA58). Each is written as the same character's code
# within 0x8140-0xEEFC is.
SAN = b"\x82\xb3\x82\xf1"  # san
WINDOWS_SJIS = (b"\x8e\x52\xfa\xb1" + SAN + b"\x82\xc6"  # yama-saki, to
                + b"\xfb\xfc\x8b\xb4" + SAN + b"\x82\xcd"  # taka-hashi, wa
                + b" \xfa\x40 \xfa\x58\n")
SAME_CODES = (b"\x8e\x52\xed\x95" + SAN + b"\x82\xc6"
              + b"\xee\xe0\x8b\xb4" + SAN + b"\x82\xcd"
              + b" \xee\xef \x87\x8a\n")


def test_windows_shift_jis(zanver, tmp_path):
    assert detected(zanver, tmp_path, WINDOWS_SJIS * 4) == "SJIS"
    out = convert(zanver, tmp_path, WINDOWS_SJIS, "-b")
    assert out == convert(zanver, tmp_path, SAME_CODES, "-b")
    # taka (a fold to the common form), hashi and san, as BIG5.
    assert b"\xb0\xaa\xbe\xf4\xc6\xfb\xc7\x7a" in out
