"""The converted text on a terminal, as a person at one sees it.

On a pseudo-terminal whose locale reads UTF-8 the program shows the
characters that the bytes it writes stand for; on any other terminal, on
a pipe or in a file, and with ZANVER_SCREEN=bytes, it writes the bytes.
The characters expected here are worked out from the bytes with Python's
codecs (cp932, cp950) and the program's own lists: the PC-98 box pieces
0x86A2 + k are U+2500 + k, a user-defined code is the hanzi of
tables/data/user_area.txt, a Windows lead byte 0xF0..0xFC begins a pair
that is a character only in the IBM extension 0xFA40..0xFC4B, a code of the BIG5 extension area is the
character of tables/data/big5_extension_area.txt, and a byte or pair that
stands for nothing is U+FFFD.
"""

import os
import subprocess
import termios
import time

import pexpect
import pytest

from conftest import ROOT, run_zanver

DATA = os.path.join(ROOT, "tables", "data")
PROMPT = b"\r\nPress any key to continue .... [Esc]:Quit "


def read_list(name):
    table = {}
    with open(os.path.join(DATA, name), encoding="utf-8") as f:
        for line in f:
            if line.startswith("0x"):
                code, ch = line.split()[:2]
                if ch != "-":
                    table[int(code, 16)] = ch
    return table


USER_AREA = read_list("user_area.txt")
EXTENSION = read_list("big5_extension_area.txt")


def sjis_char(code):
    if 0x86A2 <= code <= 0x86ED:
        return chr(0x2500 + code - 0x86A2)
    if 0xEB9F <= code <= 0xEC9E:
        return USER_AREA.get(code, "\ufffd")
    if 0xF040 <= code < 0xFA40 or code > 0xFC4B:
        return "\ufffd"
    return bytes([code >> 8, code & 0xFF]).decode("cp932", "replace")


def big5_char(code):
    if 0xC6A1 <= code <= 0xC8FE:
        return EXTENSION.get(code, "\ufffd")
    return bytes([code >> 8, code & 0xFF]).decode("cp950", "replace")


def shown(data, code):
    """What the bytes stand for in code ("sjis" or "big5"), as UTF-8."""
    sjis = code == "sjis"
    out, i = [], 0
    while i < len(data):
        b = data[i]
        lead = ((0x81 <= b <= 0x9F or 0xE0 <= b <= 0xEE or 0xF0 <= b <= 0xFC)
                if sjis else 0xA1 <= b <= 0xFE)
        trail = data[i + 1] if i + 1 < len(data) else None
        if lead and trail is not None and (
                0x40 <= trail <= 0x7E or
                (0x80 <= trail <= 0xFC if sjis else 0xA1 <= trail <= 0xFE)):
            out.append((sjis_char if sjis else big5_char)((b << 8) | trail))
            i += 2
            continue
        if b < 0x80:
            out.append(chr(b))
        elif sjis and 0xA1 <= b <= 0xDF:
            out.append(chr(0xFF61 + b - 0xA1))
        else:
            out.append("\ufffd")
        i += 1
    return "".join(out).encode("utf-8")


def utf8_lines(text, code):
    return text.replace("\n", "\r\n").encode(code)


# A BBS post in BIG5 with a frame of box pieces, and a PC-98 document in
# Shift-JIS with half-width kana, NEC's circled digits and box pieces.
BBS = utf8_lines(
    "╔══════════════╗\n"
    "║ 站長公告：本週六系統維護 ║\n"
    "╚══════════════╝\n"
    "┌──┬──┐\n│版名│人氣│\n├──┼──┤\n│閒聊│１２│\n└──┴──┘\n"
    "她說你吧，別吵。\n", "cp950")
PC98 = (utf8_lines("ＭＳ－ＤＯＳ　操作説明書\n", "cp932")
        + "ｼｽﾃﾑ ﾃﾞｨｽｸ ｦ ｾｯﾄ ｼﾃ ｸﾀﾞｻｲ｡\n".encode("cp932")
        + "① 電源を入れる\n② ﾘｾｯﾄ\n".encode("cp932")
        + bytes([0x86, 0xA2, 0x86, 0xA2, 0x86, 0xA4, 0x0A]))
# Shift-JIS written by Windows: 山﨑さん, 髙橋, ⅰ ⅹ 黑 in IBM extension codes.
WINDOWS = bytes.fromhex("8E52FAB182B382F10D0A" "FBFC8BB40D0A" "FA40FA49FC4B0D0A")
NONE_TEXT = b"plain \x80\xa0 bytes\r\n"


def example(name):
    with open(os.path.join(ROOT, "examples", name), "rb") as f:
        return f.read()


# (name, file bytes, options, code of the output or None for bytes)
RUNS = [
    ("sample-big5", example("sample-big5.txt"), [], "sjis"),
    ("sample-sjis", example("sample-sjis.txt"), [], "big5"),
    ("bbs", BBS, [], "sjis"),
    ("bbs-user-chars", BBS, ["-u"], "sjis"),
    ("pc98", PC98, [], "big5"),
    ("pc98-copied", PC98, ["-aj"], "sjis"),
    ("windows-sjis-copied", WINDOWS, ["-aj"], "sjis"),
    ("big5-copied", BBS, ["-ab"], "big5"),
    ("forced", example("sample-sjis.txt"), ["-j"], "sjis"),
    ("nothing-detected", NONE_TEXT, [], None),
    # -w writes UTF-8: shown as it is written; -wj and -wb write the code.
    ("utf8-from-big5", BBS, ["-w"], None),
    ("utf8-from-sjis", PC98, ["-w", "-b"], None),
    ("utf8-to-sjis", BBS.decode("cp950").encode("utf-8"), ["-wj"], "sjis"),
    ("utf8-to-big5", BBS.decode("cp950").encode("utf-8"), ["-wb"], "big5"),
]


def locale_env(lang, **extra):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("LC_") and k not in ("LANG", "ZANVER_SCREEN")}
    env.update(LANG=lang, TERM="dumb", **extra)
    return env


def on_terminal(program, args, cwd, env, keys=()):
    """Runs the program on a pseudo-terminal that passes its bytes on
    unchanged; types each key once the terminal is raw. Returns what it
    showed and its exit code."""
    child = pexpect.spawn("sh", ["-c", 'stty -opost; exec "$@"', "sh", program]
                          + list(args), cwd=cwd, env=env, timeout=20)
    shown_bytes = b""
    for key in keys:
        child.expect_exact(PROMPT)
        shown_bytes += child.before + PROMPT
        deadline = time.monotonic() + 10
        while termios.tcgetattr(child.child_fd)[3] & termios.ICANON:
            assert time.monotonic() < deadline, "the key read never began"
            time.sleep(0.01)
        child.send(key)
    child.expect(pexpect.EOF)
    shown_bytes += child.before
    child.close()
    return shown_bytes, child.exitstatus


@pytest.fixture
def folder(tmp_path):
    return str(tmp_path)


def bytes_written(zanver, folder, args):
    r = run_zanver(zanver, args, folder, env=locale_env("C.UTF-8"))
    assert r.returncode == 0
    return r.stdout


@pytest.mark.parametrize("name,data,options,code", RUNS,
                         ids=[r[0] for r in RUNS])
def test_utf8_terminal_shows_characters(zanver, folder, name, data, options,
                                        code):
    with open(os.path.join(folder, "in.txt"), "wb") as f:
        f.write(data)
    args = options + ["in.txt"]
    written = bytes_written(zanver, folder, args)
    want = written if code is None else shown(written, code)
    got, status = on_terminal(zanver, args, folder, locale_env("C.UTF-8"))
    assert status == 0
    assert got == want
    if code is not None:
        assert b"\xef\xbf\xbd" not in got  # real text: every code shows


@pytest.mark.parametrize("env", [locale_env("C"),
                                 locale_env("C.UTF-8", ZANVER_SCREEN="bytes")],
                         ids=["C", "ZANVER_SCREEN=bytes"])
@pytest.mark.parametrize("name,data,options,code", RUNS[:6],
                         ids=[r[0] for r in RUNS[:6]])
def test_other_terminals_get_the_bytes(zanver, folder, env, name, data,
                                       options, code):
    with open(os.path.join(folder, "in.txt"), "wb") as f:
        f.write(data)
    args = options + ["in.txt"]
    got, status = on_terminal(zanver, args, folder, env)
    assert status == 0
    assert got == bytes_written(zanver, folder, args)


# What -w writes is what the screen shows for the code it reads.
@pytest.mark.parametrize("data,code,options", [(BBS, "big5", ["-j"]),
                                               (PC98, "sjis", ["-b", "-u"])],
                         ids=["big5", "sjis"])
def test_utf8_out_is_the_screens_reading(zanver, folder, data, code,
                                         options):
    with open(os.path.join(folder, "in.txt"), "wb") as f:
        f.write(data)
    written = bytes_written(zanver, folder, ["-w"] + options + ["in.txt"])
    assert written == shown(data.replace(b"\r\n", b"\n")
                            .replace(b"\n", b"\r\n"), code)


def test_pager_prompts_at_the_same_places(zanver, folder):
    lines = "".join("第%02d行：繁體中文的一行字\n" % i for i in range(1, 61))
    with open(os.path.join(folder, "in.txt"), "wb") as f:
        f.write(lines.encode("cp950"))
    written = bytes_written(zanver, folder, ["in.txt"])
    page = written.split(b"\r\n")
    got, status = on_terminal(zanver, ["-p", "in.txt"], folder,
                              locale_env("C.UTF-8"), keys=[b"x", b"\x1b"])
    assert status == 4
    first = b"\r\n".join(page[:23])
    second = b"\r\n".join(page[23:46])
    assert got == (shown(first, "sjis") + PROMPT + b"\r\n\r\n"
                   + shown(second, "sjis") + PROMPT + b"\r\n")


def test_split_pair_and_lone_lead_at_the_end(zanver, folder):
    # A pair across the console's 1024-byte block, and a lead byte that
    # ends the input, shown as U+FFFD at the end.
    text = b"x" + "亜".encode("cp932") * 600 + b"\x88"
    with open(os.path.join(folder, "in.txt"), "wb") as f:
        f.write(text)
    got, status = on_terminal(zanver, ["-aj", "in.txt"], folder,
                              locale_env("C.UTF-8"))
    assert status == 0
    assert got == ("x" + "亜" * 600 + "\ufffd").encode("utf-8")


def test_failed_write_to_standard_output_speaks(zanver, folder):
    with open(os.path.join(folder, "in.txt"), "wb") as f:
        f.write(example("sample-big5.txt"))
    for args, err in ((["in.txt"], b"can't write standard output\r\n"),
                      (["-y", "in.txt"], b"")):
        with open("/dev/full", "wb") as full:
            p = subprocess.run([zanver] + args, cwd=folder, stdout=full,
                               stderr=subprocess.PIPE, check=False)
        assert (p.returncode, p.stderr) == (3, err)


def test_each_line_is_shown_before_the_next_is_read(zanver, folder):
    """A terminal gets each line at once: the next line is given to the
    program only once the last is on screen (read from a FIFO)."""
    fifo = os.path.join(folder, "lines")
    os.mkfifo(fifo)
    child = pexpect.spawn("sh", ["-c", 'stty -opost; exec "$@"', "sh", zanver,
                                 "-j", fifo], env=locale_env("C"), timeout=10)
    with open(fifo, "wb", buffering=0) as lines:
        for i in range(5):
            lines.write(b"\xa4\x40 line %d\n" % i)
            child.expect_exact(b"\x88\xea line %d\r\n" % i)
    child.expect(pexpect.EOF)
    child.close()
    assert child.exitstatus == 0
