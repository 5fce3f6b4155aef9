#!/usr/bin/env python3
"""The console key read and the interrupt of zanver.exe, under wine.

    console_under_wine.py --windows build-win/zanver.exe
                          --probe build-win/zanver_interrupt_probe.exe

On a pseudo-terminal wine gives the program a Windows console, and the
keys typed there reach it as console key events (ReadConsoleInputW), so
this drives the same code a person at a Windows console does: the pager
prompt and the overwrite question answered with keys. Wine's console
redraws what the program writes with cursor movements of its own, so the
screen is compared after those are undone.

Two things wine's console cannot do: it drops a Ctrl-C typed while
processed input is off (so Ctrl-C as key 3 is tested only as a key event,
in io/console_keys_test.cc), and it cannot raise Ctrl-Break. The Ctrl-C
event outside the key read is raised by the probe program for its own
console.
"""

import argparse
import os
import pty
import re
import select
import shutil
import subprocess
import sys
import tempfile
import termios
import time

TIMEOUT = 20.0
PROMPT = b"Press any key to continue .... [Esc]:Quit "
TEXT = b"".join(b"L%02d\n" % i for i in range(1, 51))
ASK_TEXT = b"abc\n"


def visible(screen):
    """The text wine's console showed: cursor-forward moves back to the
    spaces they stand for, other control sequences and CRs dropped."""
    screen = re.sub(rb"\x1b\[(\d*)C",
                    lambda m: b" " * int(m.group(1) or b"1"), screen)
    screen = re.sub(rb"\x1b\[[0-9;?]*[A-Za-z]|\x1b\][^\x07]*\x07", b"", screen)
    return screen.replace(b"\r", b"")


class Console:
    def __init__(self, argv, folder, env=None):
        self.master, slave = pty.openpty()
        attrs = termios.tcgetattr(slave)
        attrs[1] &= ~termios.ONLCR
        termios.tcsetattr(slave, termios.TCSANOW, attrs)
        self.proc = subprocess.Popen(argv, cwd=folder, stdin=slave,
                                     stdout=slave, stderr=slave,
                                     start_new_session=True, env=env)
        os.close(slave)
        self.screen = b""

    def pump(self, seconds):
        end = time.monotonic() + seconds
        while time.monotonic() < end:
            ready, _, _ = select.select([self.master], [], [], 0.05)
            if not ready:
                continue
            try:
                data = os.read(self.master, 4096)
            except OSError:
                return False
            if not data:
                return False
            self.screen += data
        return True

    def wait_for(self, text, count):
        """Until text has been shown count times; False on a timeout."""
        end = time.monotonic() + TIMEOUT
        while visible(self.screen).count(text) < count:
            if time.monotonic() > end or not self.pump(0.05):
                return visible(self.screen).count(text) >= count
        return True

    def finish(self):
        try:
            code = self.proc.wait(timeout=TIMEOUT)
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            code = None
        self.pump(0.3)
        os.close(self.master)
        return code


# (name, first key, second key or None, exit code): the first prompt is
# answered with the first key, a second prompt with the second.
PAGER_CASES = [
    ("any-key", b"x", b"\x1b", 4),
    ("esc", b"\x1b", None, 4),
    ("enter", b"\r", b"\x1b", 4),
    ("arrow-key", b"\x1b[A", b"\x1b", 4),
    ("function-key-ss3", b"\x1bOP", b"\x1b", 4),
    ("function-key-csi", b"\x1b[15~", b"\x1b", 4),
    ("to-the-end", b" ", b"q", 0),
]

# (name, key, answered yes)
ASK_CASES = [
    ("y", b"y", True),
    ("upper-y", b"Y", True),
    ("enter", b"\r", True),
    ("n", b"n", False),
    ("esc", b"\x1b", False),
    ("arrow", b"\x1b[B", False),
    ("function-key", b"\x1bOP", False),
]


def pager_case(exe, folder, first, second, want_exit):
    with open(os.path.join(folder, "in.txt"), "wb") as f:
        f.write(TEXT)
    con = Console(exe + ["-p", "in.txt"], folder)
    problems = []
    if not con.wait_for(PROMPT, 1):
        problems.append("no first prompt")
    else:
        time.sleep(0.2)
        os.write(con.master, first)
        if second is not None:
            if not con.wait_for(PROMPT, 2):
                problems.append("no second prompt after the first key")
            else:
                time.sleep(0.2)
                os.write(con.master, second)
    code = con.finish()
    if code != want_exit:
        problems.append("exit code %s, want %d" % (code, want_exit))
    shown = visible(con.screen)
    if not problems and second is None and b"L" in shown.split(PROMPT)[-1]:
        problems.append("text after Esc at the first prompt")
    return problems


def ask_case(exe, folder, key, yes):
    for name, data in (("b.txt", ASK_TEXT), ("o.txt", b"old")):
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)
    con = Console(exe + ["b.txt", "o.txt"], folder)
    question = b"'o.txt' is exist. overwrite? (y/n) "
    problems = []
    if not con.wait_for(question.rstrip(), 1):
        problems.append("no question")
    else:
        time.sleep(0.2)
        os.write(con.master, key)
    code = con.finish()
    want_exit = 0 if yes else 2
    if code != want_exit:
        problems.append("exit code %s, want %d" % (code, want_exit))
    want = question + (b"y\nConverted OK !!\n" if yes else b"n\n")
    shown = visible(con.screen)
    if shown.rstrip(b" \n") != want.rstrip(b" \n"):
        problems.append("screen %r, want %r" % (shown, want))
    with open(os.path.join(folder, "o.txt"), "rb") as f:
        got = f.read()
    want_file = b"abc\r\n" if yes else b"old"
    if got != want_file:
        problems.append("o.txt holds %r, want %r" % (got, want_file))
    return problems


# A line of 1023 ASCII bytes puts the next character's bytes across the
# screen's 1024-byte piece, in Shift-JIS and in UTF-8 alike.
LONG_LINE = "x" * 1023 + "一二三\n"

# (name, options, text read as BIG5, code the output is read in): the
# screen shows the characters the bytes stand for, and with -w the UTF-8
# characters although the console's code page (437) is not UTF-8.
SCREEN_CASES = [
    ("", [], "春天的早上，我們到山上走走。\n", "cp932"),
    ("-utf8", ["-w"], "春天的早上，我們到山上走走。\n", "utf-8"),
    ("-across-pieces", [], LONG_LINE, "cp932"),
    ("-utf8-across-pieces", ["-w"], LONG_LINE, "utf-8"),
]


def screen_case(exe, folder, options, text, code):
    """The converted text on the console is the characters it stands for
    (written as UTF-16); wine's console passes them on in the locale's
    UTF-8."""
    with open(os.path.join(folder, "in.txt"), "wb") as f:
        f.write(text.encode("cp950"))
    utf8 = {k: v for k, v in os.environ.items() if not k.startswith("LC_")}
    utf8["LANG"] = "C.UTF-8"
    con = Console(exe + options + ["in.txt"], folder, env=utf8)
    code_exit = con.finish()
    problems = []
    if code_exit != 0:
        problems.append("exit code %s, want 0" % code_exit)
    # What the program writes, redirected, read as characters.
    written = subprocess.run(exe + options + ["in.txt"], cwd=folder,
                             check=False, stdout=subprocess.PIPE).stdout
    want = written.decode(code).rstrip("\r\n").encode("utf-8")
    shown = visible(con.screen).replace(b" ", b"").replace(b"\n", b"")
    if want not in shown:
        problems.append("screen %r, want %r in it" % (con.screen, want))
    return problems


def interrupt_case(probe, folder):
    out = os.path.join(folder, "out.bin")
    # Standard output to a file, so that it is buffered; the console stays.
    argv = ["/bin/sh", "-c", 'exec "$@" c > out.bin', "sh"] + probe
    con = Console(argv, folder)
    code = con.finish()
    problems = []
    if code != 1:
        problems.append("exit code %s, want 1 (7: the event did not end it)"
                        % code)
    with open(out, "rb") as f:
        got = f.read()
    if got != b"passed on\r\n":
        problems.append("standard output %r, want only what was passed on"
                        % got)
    return problems


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("--windows", required=True, help="zanver.exe")
    parser.add_argument("--probe", required=True,
                        help="zanver_interrupt_probe.exe")
    parser.add_argument("--wine", default="wine")
    args = parser.parse_args()

    os.environ.setdefault("WINEDEBUG", "-all")
    made_prefix = None
    if "WINEPREFIX" not in os.environ:
        made_prefix = tempfile.mkdtemp(prefix="zanver-wine-")
        os.environ["WINEPREFIX"] = made_prefix
    exe = [args.wine, os.path.abspath(args.windows)]
    probe = [args.wine, os.path.abspath(args.probe)]
    subprocess.run([args.wine, "cmd", "/c", "exit"],
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    wineserver = shutil.which("wineserver") or "wineserver"
    subprocess.run([wineserver, "-p"], stderr=subprocess.DEVNULL)

    cases = [("pager-" + n, pager_case, (exe, a, b, e))
             for n, a, b, e in PAGER_CASES]
    cases += [("ask-" + n, ask_case, (exe, k, y)) for n, k, y in ASK_CASES]
    cases += [("interrupt-drops-buffered-output", interrupt_case, (probe,))]
    cases += [("screen-shows-characters" + n, screen_case, (exe, o, t, c))
              for n, o, t, c in SCREEN_CASES]
    failed = 0
    try:
        for name, run, params in cases:
            folder = tempfile.mkdtemp(prefix="zanver-console-")
            try:
                problems = run(params[0], folder, *params[1:])
            finally:
                shutil.rmtree(folder, ignore_errors=True)
            if problems:
                failed += 1
                print("FAIL console-under-wine/%s" % name)
                for p in problems:
                    print("  " + p)
    finally:
        subprocess.run([wineserver, "-k"], stderr=subprocess.DEVNULL)
        if made_prefix:
            shutil.rmtree(made_prefix, ignore_errors=True)
    print("console under wine: %s" % ("%d failed" % failed if failed
                                      else "all passed"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
