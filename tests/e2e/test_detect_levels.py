"""The analysing modes on text that is neither BIG5 nor Shift-JIS: the level
1 test of the decision, the other code as a second choice, UTF-16 and text
with 0x00 bytes copied byte for byte, UTF-8 with two multi-byte sequences;
texts of our own in other codes; and what -v says.

Each input is classified by what `zanver -a` writes for it: the input
itself (STORED: copied byte for byte), the copy with the text rules
(NONE), or what -j (BIG5) or -b (SJIS) writes.
"""

import os

import pytest

from conftest import ROOT, run_zanver
from sample_texts import CODECS, TEXTS

WINDOW = 64 * 1024


def text_rules(data):
    """The copy: CR dropped, nothing from the first 0x1A on, LF as CR LF."""
    data = data.split(b"\x1a", 1)[0].replace(b"\r", b"")
    return data.replace(b"\n", b"\r\n")


def run(zanver, tmp_path, data, *args, name="in.txt"):
    (tmp_path / name).write_bytes(data)
    out = tmp_path / "out.txt"
    if out.exists():
        out.unlink()
    r = run_zanver(zanver, ["-y"] + list(args) + [name, "out.txt"],
                   cwd=tmp_path)
    assert r.returncode == 0, r.stderr
    return out.read_bytes(), r.stderr


def convert(zanver, tmp_path, data, mode):
    return run(zanver, tmp_path, data, mode)[0]


def detected(zanver, tmp_path, data):
    """BIG5, SJIS, NONE or STORED, as -a treats the input (each input here
    has a byte that the text rules change)."""
    assert text_rules(data) != data
    out = convert(zanver, tmp_path, data, "-a")
    if out == data:
        return "STORED"
    if out == text_rules(data):
        return "NONE"
    if out == convert(zanver, tmp_path, data, "-j"):
        return "BIG5"
    assert out == convert(zanver, tmp_path, data, "-b")
    return "SJIS"


HANZI1, HANZI2 = b"\xa4\x40", b"\xc9\x40"  # BIG5 level 1, level 2
KANJI1, KANJI2 = b"\x88\x9f", b"\x98\x9f"  # Shift-JIS level 1, level 2
KANA = b"\xb1"  # a half-width katakana: decides BIG5
MORE_KANJI = b"\xe0\x40"  # Shift-JIS level 2; to BIG5 a level 2 hanzi
NL = b"\n"


def second_choice(level1, level2, tail=b""):
    """Shift-JIS that starts with a half-width katakana: BIG5 for the byte
    scan, but its 0xE040 kanji are level 2 hanzi to BIG5."""
    return KANA + KANJI1 * level1 + MORE_KANJI * level2 + NL + tail


def nul_share(nuls, others):
    """nuls 0x00 bytes among others bytes that the text rules change."""
    body = (b"a\rb\nc\x1ad" * others)[:others]
    return b"\0" * nuls + body


THRESHOLDS = [
    # Level 1: at least 2 hanzi or kanji, and fewer than 1 in 3 of level 1.
    ("2 level 2 hanzi", HANZI2 * 2 + NL, "NONE"),
    ("1 level 2 hanzi", HANZI2 + NL, "BIG5"),
    ("1 level 1 + 2 level 2 hanzi", HANZI1 + HANZI2 * 2 + NL, "BIG5"),
    ("1 level 1 + 3 level 2 hanzi", HANZI1 + HANZI2 * 3 + NL, "NONE"),
    ("0xC67E is level 1", b"\xc6\x7e" * 2 + NL, "BIG5"),
    ("0xC6A1 is not", b"\xc6\xa1" * 2 + NL, "NONE"),
    ("symbols 0xA1-0xA3 are no hanzi", b"\xa1\x40" + HANZI2 + NL, "BIG5"),
    ("box pieces 0xF9 are no hanzi", HANZI2 + b"\xf9\xf9" * 3 + NL, "BIG5"),
    ("2 level 2 kanji", KANJI2 * 2 + NL, "NONE"),
    ("1 level 2 kanji", KANJI2 + NL, "SJIS"),
    ("1 level 1 + 2 level 2 kanji", KANJI1 + KANJI2 * 2 + NL, "SJIS"),
    ("1 level 1 + 3 level 2 kanji", KANJI1 + KANJI2 * 3 + NL, "NONE"),
    ("0x9872 is level 1", b"\x98\x72" * 2 + NL, "SJIS"),
    ("0x9873 is not", b"\x98\x73" * 2 + NL, "NONE"),
    ("kanji 0xE040-0xEAA4 count", KANJI1 + b"\xea\xa4" * 3 + NL, "NONE"),
    ("0xEAA5 is no kanji", KANJI1 + b"\xea\xa5" * 3 + NL, "SJIS"),
    ("kana are no kanji", b"\x82\xa0" * 40 + KANJI2 + NL, "SJIS"),
    # The other code: at least 32 of its hanzi or kanji, none broken.
    ("the other code with 32 kanji", second_choice(16, 16), "SJIS"),
    ("31 kanji are too few", second_choice(16, 15), "NONE"),
    ("one broken lead byte refuses it",
     second_choice(16, 16, b"\x88\n"), "NONE"),
    ("the other code must pass the level 1 test",
     second_choice(10, 22), "NONE"),
    # 0x00 bytes: at least one in eight of the first 64 KiB as stored.
    ("1 in 8 bytes 0x00", nul_share(1, 7), "STORED"),
    ("just under 1 in 8", nul_share(1, 8), "NONE"),
    ("8,192 in the first 64 KiB", nul_share(8192, WINDOW - 8192), "STORED"),
    ("8,191 in the first 64 KiB",
     nul_share(8191, WINDOW - 8191) + b"\0" * 1000, "NONE"),
    ("CRs count as stored", b"\0" + b"\r" * 7 + b"ab\n", "NONE"),
    ("so does what follows a 0x1A", b"a\x1a" + b"\0" * 2 + b"bcdefg",
     "STORED"),
    # Byte-order marks of UTF-16 and UTF-32.
    ("FF FE", b"\xff\xfea\r\nb\n", "STORED"),
    ("FE FF", b"\xfe\xffa\r\nb\n", "STORED"),
    ("00 00 FE FF", b"\0\0\xfe\xff" + b"a\r\nb\n" * 10, "STORED"),
    ("FF FE and an LF", b"\xff\xfe\n", "STORED"),
    ("FF FD is none", b"\xff\xfda\r\nb\n", "BIG5"),
    ("FF FE not first", b"a\xff\xfe\r\nb\n", "NONE"),
    # UTF-8: one sequence of 3 or 4 bytes, or two of any length.
    ("UTF-8, one 2-byte sequence", "ab \xe9\n".encode(), "BIG5"),
    ("UTF-8, two 2-byte sequences", "ab \xe9 \xe0\n".encode(), "NONE"),
]


@pytest.mark.parametrize("data,want", [(d, w) for _, d, w in THRESHOLDS],
                         ids=[name for name, _, _ in THRESHOLDS])
def test_thresholds(zanver, tmp_path, data, want):
    assert detected(zanver, tmp_path, data) == want


def utf16_forms(text):
    """UTF-16 with and without a byte-order mark, both byte orders."""
    return {"utf-16le": text.encode("utf_16_le"),
            "utf-16be": text.encode("utf_16_be"),
            "utf-16le-bom": b"\xff\xfe" + text.encode("utf_16_le"),
            "utf-16be-bom": b"\xfe\xff" + text.encode("utf_16_be")}


# Without a byte-order mark, UTF-16 of Cyrillic, Greek, Chinese or Japanese
# letters has fewer than one 0x00 byte in eight (only its ASCII has them).
FEW_NULS_IN_UTF16 = {"Russian", "Greek", "Simplified Chinese", "Japanese"}


def fixtures():
    """(name, bytes, copied byte for byte?) for every text in every code."""
    out = []
    for lang, (paragraphs, line) in TEXTS.items():
        for kind, text in (("text", paragraphs.replace("\n", "\r\n")),
                           ("line", line)):
            text += "\n"
            for codec in CODECS[lang] + ["utf_8"]:
                out.append(("%s %s %s" % (lang, kind, codec),
                            text.encode(codec), False))
            for form, data in utf16_forms(text).items():
                if lang in FEW_NULS_IN_UTF16 and "bom" not in form:
                    continue
                out.append(("%s %s %s" % (lang, kind, form), data, True))
    return out


@pytest.mark.parametrize("data,stored", [(d, s) for _, d, s in fixtures()],
                         ids=[name for name, _, _ in fixtures()])
def test_other_codes_are_copied(zanver, tmp_path, data, stored):
    want = data if stored else text_rules(data)
    for mode in ("-a", "-aj", "-ab"):
        assert convert(zanver, tmp_path, data, mode) == want, mode


def test_utf16_from_a_pipe_is_copied_byte_for_byte(zanver, tmp_path):
    # Longer than the first read, so that the bytes kept from it and those
    # read after it meet; a 0x1A and CRs in both.
    text = ("\u4e1a\r\nline\r\n" + TEXTS["German"][0] + "\n") * 200
    for data in (b"\xff\xfe" + text.encode("utf_16_le"),
                 text.encode("utf_16_be")):
        assert len(data) > 2 * WINDOW
        for mode in ("-a", "-aj", "-ab"):
            r = run_zanver(zanver, [mode, "/dev/stdin"], cwd=tmp_path,
                           stdin=data)
            assert (r.returncode, r.stderr) == (0, b"")
            assert r.stdout == data


def test_the_pager_counts_a_byte_copy_byte_by_byte(zanver, tmp_path):
    # UTF-16LE: each line is 'x' 00 LF 00, four bytes of one cell each.
    lines = b"".join(b"%c\0\n\0" % (0x41 + i % 26) for i in range(30))
    data = b"\xff\xfe" + lines
    (tmp_path / "in.txt").write_bytes(data)
    r = run_zanver(zanver, ["-p", "in.txt"], cwd=tmp_path, stdin=b"k")
    assert r.returncode == 0
    prompt = b"\r\nPress any key to continue .... [Esc]:Quit "
    cut = data.index(b"\n", 0)
    for _ in range(22):
        cut = data.index(b"\n", cut + 1)
    # 22 line ends above the prompt, the 23rd after it, then the rest.
    assert r.stdout == data[:cut] + prompt + b"\r\n" + data[cut:]


def samples():
    """The BIG5 and Shift-JIS texts of the repository and, where installed,
    the vim tutorials (Debian's vim-runtime)."""
    found = [(os.path.join(ROOT, "examples", "sample-big5.txt"), "BIG5"),
             (os.path.join(ROOT, "examples", "sample-sjis.txt"), "SJIS")]
    for folder in sorted(os.listdir("/usr/share/vim")) if os.path.isdir(
            "/usr/share/vim") else []:
        tutor = os.path.join("/usr/share/vim", folder, "tutor")
        for name, code in (("tutor.zh.big5", "BIG5"),
                           ("tutor.ja.sjis", "SJIS")):
            if os.path.exists(os.path.join(tutor, name)):
                found.append((os.path.join(tutor, name), code))
    return found


@pytest.mark.parametrize("path,code", samples(),
                         ids=[os.path.basename(p) for p, _ in samples()])
def test_big5_and_sjis_samples_are_converted(zanver, tmp_path, path, code):
    with open(path, "rb") as f:
        data = f.read()
    forced = "-j" if code == "BIG5" else "-b"
    for part in (data, data[:200]):
        out = convert(zanver, tmp_path, part, "-a")
        assert out == convert(zanver, tmp_path, part, forced)
        assert out != text_rules(part)


# -v: the line for each kind of decision. (mode and options, input, line)
SJIS_TEXT = b"\x93\xfa\x96\x7b\x8c\xea\x82\xcc\x95\xb6\x8f\xcd\x81B\r\n"
BIG5_TEXT = b"\xa4\xa4\xa4\xe5\xaa\xba\xa6r\xa1C\r\n"
RUSSIAN = TEXTS["Russian"][0].encode("cp866")
HUNGARIAN = TEXTS["Hungarian"][0].encode("iso8859_2")
GB2312 = TEXTS["Simplified Chinese"][0].encode("gb2312")

VERBOSE = [
    (["-a"], BIG5_TEXT, "BIG5 -> Shift-JIS: 6 characters, 0 folded, "
     "0 without a counterpart (**)"),
    # From a pipe the ASCII before the first pair is written at once, and
    # counted all the same.
    (["-a"], b"Title: 1\n" + BIG5_TEXT, "BIG5 -> Shift-JIS: 15 characters, "
     "0 folded, 0 without a counterpart (**)"),
    (["-a"], SJIS_TEXT, "Shift-JIS -> BIG5: 8 characters, 0 folded, "
     "0 without a counterpart (**)"),
    # 0xBAD0 has no counterpart in Shift-JIS.
    (["-a", "-s"], b"\xa4\xa4\xba\xd0\n", "BIG5 -> Shift-JIS: 3 characters, "
     "0 folded, 1 without a counterpart (full-width space)"),
    (["-a", "-u"], b"\xa7A\xa6n\n", "BIG5 -> Shift-JIS: 3 characters, "
     "0 folded, 0 without a counterpart (**), 1 PC-98 user-defined "
     "character"),
    (["-a"], b"\xa4\n\xa4", "BIG5 -> Shift-JIS: 2 characters, 0 folded, "
     "0 without a counterpart (**), 2 broken characters copied as they "
     "stand"),
    (["-a"], second_choice(16, 16), "Shift-JIS -> BIG5 (not BIG5 after all: "
     "few level 1 characters): 34 characters, 16 folded, 0 without a "
     "counterpart (**)"),
    (["-aj"], second_choice(16, 16), "copied: Shift-JIS (not BIG5 after all: "
     "few level 1 characters), which -aj does not convert"),
    (["-aj"], SJIS_TEXT, "copied: Shift-JIS, which -aj does not convert"),
    (["-ab"], BIG5_TEXT, "copied: BIG5, which -ab does not convert"),
    (["-a"], RUSSIAN, "copied: not Shift-JIS after all (broken characters, "
     "few level 1 characters), such as Latin-2 or Cyrillic"),
    (["-a"], HUNGARIAN, "copied: not BIG5 after all (few level 1 "
     "characters, almost all second bytes 0x40-0x7E), such as Latin-2 or "
     "Cyrillic"),
    (["-a"], b"\xa4\x40" * 32 + b"\n", "copied: not BIG5 after all (almost "
     "all second bytes 0x40-0x7E), such as Latin-2 or Cyrillic"),
    (["-a"], b"\xa4\xa4" * 6 + b"\n", "copied: not BIG5 after all (no "
     "second bytes 0x40-0x7E), such as GB2312, EUC-JP or EUC-KR"),
    (["-a"], GB2312, "copied: not BIG5 after all (no second bytes "
     "0x40-0x7E), such as GB2312, EUC-JP or EUC-KR"),
    (["-a"], b"\xa4\n" * 4 + b"\xa4\x40\n", "copied: not BIG5 after all "
     "(broken characters), some other code"),
    (["-a"], "\u65e5\u672c\n".encode(), "copied: looks like UTF-8"),
    (["-a"], b"\xef\xbb\xbfabc\n", "copied: UTF-8 with a byte-order mark"),
    (["-a"], b"plain text\n", "copied: nothing decisive, such as plain "
     "ASCII"),
    (["-a"], b"\xff\xfea\0\n\0", "copied byte for byte: UTF-16 (byte-order "
     "mark FF FE)"),
    (["-ab"], b"\xfe\xff\0a\0\n", "copied byte for byte: UTF-16 "
     "(byte-order mark FE FF)"),
    (["-aj"], b"\0\0\xfe\xff\0\0\0a", "copied byte for byte: UTF-32 "
     "(byte-order mark 00 00 FE FF)"),
    (["-a"], b"\xff\xfe\0\0a\0\0\0", "copied byte for byte: UTF-32 "
     "(byte-order mark FF FE 00 00)"),
    (["-a"], b"a\0b\0\r\0\n\0", "copied byte for byte: UTF-16 or other text "
     "with 0x00 bytes (1 in 8 or more)"),
    (["-j"], "\u65e5\n".encode(), "BIG5 -> Shift-JIS (-j): 2 characters, "
     "0 folded, 0 without a counterpart (**), 2 broken characters copied as "
     "they stand"),
    (["-b"], SJIS_TEXT, "Shift-JIS -> BIG5 (-b): 8 characters, 0 folded, "
     "0 without a counterpart (**)"),
]


@pytest.mark.parametrize("args,data,line", VERBOSE,
                         ids=[line[:40] for _, _, line in VERBOSE])
def test_verbose_line(zanver, tmp_path, args, data, line):
    (tmp_path / "in.txt").write_bytes(data)
    want = (line + "\r\n").encode()
    # To a file, with and without -y, and to standard output: the same line
    # after the run, before "Converted OK !!"; nothing else changes.
    quiet = run_zanver(zanver, args + ["in.txt", "q.txt"], cwd=tmp_path)
    assert (quiet.returncode, quiet.stderr) == (0, b"Converted OK !!\r\n")
    r = run_zanver(zanver, args + ["-v", "in.txt", "v.txt"], cwd=tmp_path)
    assert (r.returncode, r.stderr) == (0, want + b"Converted OK !!\r\n")
    r = run_zanver(zanver, ["-v", "-y"] + args + ["in.txt", "y.txt"],
                   cwd=tmp_path)
    assert (r.returncode, r.stderr) == (0, want)
    out = run_zanver(zanver, args + ["/V", "in.txt"], cwd=tmp_path)
    assert (out.returncode, out.stderr) == (0, want)
    same = (tmp_path / "q.txt").read_bytes()
    assert (tmp_path / "v.txt").read_bytes() == same
    assert (tmp_path / "y.txt").read_bytes() == same
    assert out.stdout == same
    # The counts are the same from a pipe.
    r = run_zanver(zanver, args + ["-v", "/dev/stdin"], cwd=tmp_path,
                   stdin=data)
    assert (r.returncode, r.stderr, r.stdout) == (0, want, same)


def test_no_verbose_line_after_a_failed_run(zanver, tmp_path):
    """A failed run writes no summary: with -v (also with -y) only the
    failure, with the system's reason."""
    (tmp_path / "in.txt").write_bytes(BIG5_TEXT)
    r = run_zanver(zanver, ["-v", "-y", "in.txt", "/dev/full"], cwd=tmp_path)
    assert (r.returncode, r.stderr) == (
        3, b"can't write '/dev/full': No space left on device\r\n")
    r = run_zanver(zanver, ["-v", "-y", "missing.txt"], cwd=tmp_path)
    assert (r.returncode, r.stderr) == (
        1, b"can't find 'missing.txt': No such file or directory\r\n")
