"""Real text through -w, character by character against Python's cp950
and cp932 codecs, and back through -wb and -wj to the bytes it came from.

The two readings may differ only in these classes (README, "UTF-8"):
  BIG5       the extension area 0xC6A1..0xC8FE (cp950 has other
             characters there, or none)
  Shift-JIS  the PC-98 box pieces 0x86A2..0x86ED and, with -u, the
             user-defined codes 0xEB9F..0xEC9E (cp932 has none); the
             Windows user area 0xF040..0xF9FC (cp932: private use; here
             no character); the single bytes 0x80, 0xA0, 0xFD..0xFF
             (cp932: U+0080 and private use; here none)
The texts: the repository's examples and, where the machine has them,
the vim tutorials the benchmark inputs are made of (Debian vim-runtime).
"""

import glob
import os
import subprocess

import pytest

ROOT = os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..")


def texts(kind):
    found = [os.path.join(ROOT, "examples", "sample-%s.txt" % kind)]
    name = "tutor.zh.big5" if kind == "big5" else "tutor.ja.sjis"
    found += sorted(glob.glob("/usr/share/vim/vim*/tutor/" + name))[:1]
    return found


def read_as_text(data):
    """The bytes a converter sees: CRs dropped, nothing from 0x1A on."""
    return data.split(b"\x1a")[0].replace(b"\r", b"")


def units(data, kind):
    """The characters of data as the code's rules cut it."""
    if kind == "big5":
        lead = lambda b: 0xA1 <= b <= 0xFE
    else:
        lead = lambda b: 0x81 <= b <= 0x9F or 0xE0 <= b <= 0xEE or \
            0xF0 <= b <= 0xFC
    i = 0
    while i < len(data):
        n = 2 if lead(data[i]) and i + 1 < len(data) else 1
        yield data[i:i + n]
        i += n


def listed(unit, kind, user):
    if len(unit) == 1:
        return kind == "sjis" and unit[0] in (0x80, 0xA0, 0xFD, 0xFE, 0xFF)
    code = unit[0] << 8 | unit[1]
    if kind == "big5":
        return 0xC6A1 <= code <= 0xC8FE
    return (0x86A2 <= code <= 0x86ED or 0xF040 <= code <= 0xF9FC
            or (user and 0xEB9F <= code <= 0xEC9E))


def run(zanver, args, data):
    done = subprocess.run(zanver + args + ["/dev/stdin"], input=data,
                          capture_output=True, check=True)
    return done.stdout


@pytest.mark.parametrize("kind,codec,mode,back", [
    ("big5", "cp950", "-j", "-wb"), ("sjis", "cp932", "-b", "-wj")])
@pytest.mark.parametrize("user", [False, True])
def test_real_text_reads_as_python_reads_it(zanver_command, kind, codec,
                                            mode, back, user):
    flags = ["-u"] if user else []
    checked = 0
    for path in texts(kind):
        with open(path, "rb") as f:
            data = read_as_text(f.read())
        got = run(zanver_command, ["-w", mode] + flags, data)
        text = got.decode("utf-8").replace("\r\n", "\n")
        at = 0
        home = b""  # what the way back must give
        for unit in units(data, kind):
            want = unit.decode(codec, "replace")
            if len(unit) == 2 and want == "\ufffd\ufffd":
                want = "\ufffd"  # a pair without a character: one U+FFFD
            mine = text[at:at + len(want)]
            if not listed(unit, kind, user):
                assert mine == want, "%s: %s at character %d: %r, not %r" % (
                    os.path.basename(path), unit.hex(), at, mine, want)
            at += len(want)
            checked += 1
            # U+FFFD, no character of either code, comes back as **; a
            # lead byte before an ASCII byte is U+FFFD and that byte.
            if mine.startswith("\ufffd"):
                home += b"**" + (unit[1:] if len(mine) == 2 else b"")
            else:
                home += unit
        assert at == len(text)
        # And back: every character comes home.
        assert run(zanver_command, [back] + flags, got) == \
            home.replace(b"\n", b"\r\n"), path
    assert checked > 100
