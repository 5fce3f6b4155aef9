"""Ctrl-C ends the run wherever it waits: opening a FIFO that nobody opens
at the other end, writing to a pipe whose reader has stopped reading, and
on a terminal whose locale reads UTF-8, where the last blocks still go
through the screen's transcoder.

What an interrupt leaves is the complete 1024-byte blocks of the output
given so far (never a part of one), exit code 1, nothing on the error
stream. The bounds on how soon the run ends are generous: they tell an
end from a hang, not a speed.
"""

import os
import platform
import signal
import subprocess
import time

import pexpect
import pytest

HANG = 20.0
SOON = 1.0  # the run ends this soon after SIGINT, at the most
BIG5_A440 = b"\xa4\x40"  # SJIS 88 EA
# Under ThreadSanitizer, whose exit otherwise waits a second of its own.
ENV = dict(os.environ, TSAN_OPTIONS=os.environ.get("TSAN_OPTIONS", "") +
           " atexit_sleep_ms=0")


def lines_text(count):
    """BIG5 lines of hanzi and ASCII, a few MB for a few hundred thousand."""
    return b"".join(BIG5_A440 * (5 + i % 40) + b" line %d\n" % i
                    for i in range(count))


def sleeping_in(pid, call):
    """True when the process's only thread sleeps in the system call."""
    try:
        with open("/proc/%d/syscall" % pid) as f:
            return f.read().split()[0] == str(call)
    except (OSError, IndexError):
        return False


def interrupt_and_wait(proc):
    """Sends SIGINT; the seconds until the process ended."""
    sent = time.monotonic()
    proc.send_signal(signal.SIGINT)
    try:
        proc.wait(timeout=HANG)
    except subprocess.TimeoutExpired:
        proc.kill()
        proc.wait()
        pytest.fail("still running %g s after SIGINT" % HANG)
    return time.monotonic() - sent


# The waits are seen in /proc/<pid>/syscall, by x86-64 call numbers.
needs_syscall = pytest.mark.skipif(
    not os.path.exists("/proc/self/syscall") or
    platform.machine() != "x86_64", reason="needs x86-64 /proc/<pid>/syscall")


@needs_syscall
@pytest.mark.parametrize("side", ["input", "output"])
def test_fifo_nobody_opens(zanver, tmp_path, side):
    """The open of a FIFO with no writer (input) or no reader (output)
    waits; SIGINT ends it, and so it does again with a second try."""
    fifo = tmp_path / "fifo"
    os.mkfifo(fifo)
    plain = tmp_path / "in.txt"
    plain.write_bytes(BIG5_A440 + b"\n")
    args = ([str(fifo), str(tmp_path / "o.txt")] if side == "input"
            else ["-y", str(plain), str(fifo)])
    for _ in range(2):
        proc = subprocess.Popen([zanver, "-j"] + args, env=ENV,
                                stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE,
                                stderr=subprocess.PIPE)
        deadline = time.monotonic() + HANG
        while not sleeping_in(proc.pid, 257):  # openat
            assert time.monotonic() < deadline, "never waited in open"
            time.sleep(0.01)
        time.sleep(0.1)
        took = interrupt_and_wait(proc)
        out, err = proc.stdout.read(), proc.stderr.read()
        proc.stdout.close()
        proc.stderr.close()
        assert (proc.returncode, out, err) == (1, b"", b"")
        assert took < SOON
    assert not (tmp_path / "o.txt").exists() or side == "output"


@needs_syscall
@pytest.mark.parametrize("to", ["stdout", "dev-stdout-named"])
def test_pipe_whose_reader_stops(zanver, tmp_path, to):
    """The reader of standard output takes a little, then stops for 10 s:
    the run is blocked in a write. SIGINT ends it within a second; what
    the reader finds in the pipe is whole blocks, a prefix of the whole
    output."""
    src = tmp_path / "in.txt"
    src.write_bytes(lines_text(300000))
    full = subprocess.run([zanver, "-j", str(src)], stdout=subprocess.PIPE,
                          check=True).stdout
    assert len(full) > 4 << 20
    args = [zanver, "-y", "-j", str(src)]
    if to == "dev-stdout-named":
        args.append("/dev/stdout")
    proc = subprocess.Popen(args, stdin=subprocess.DEVNULL, env=ENV,
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE)
    got = os.read(proc.stdout.fileno(), 100000)
    # The reader stops: the pipe fills and the run waits in its write.
    deadline = time.monotonic() + HANG
    while not sleeping_in(proc.pid, 1) and not sleeping_in(proc.pid, 20):
        assert time.monotonic() < deadline, "never blocked in a write"
        time.sleep(0.01)
    stopped_until = time.monotonic() + 10
    took = interrupt_and_wait(proc)
    assert took < SOON
    assert time.monotonic() < stopped_until  # ended while nobody read
    rest = proc.stdout.read()
    err = proc.stderr.read()
    proc.stdout.close()
    proc.stderr.close()
    got += rest
    assert (proc.returncode, err) == (1, b"")
    assert len(got) % 1024 == 0
    assert 0 < len(got) < len(full)
    assert got == full[:len(got)]


def utf8_env(**extra):
    env = {k: v for k, v in os.environ.items()
           if not k.startswith("LC_") and k not in ("LANG", "ZANVER_SCREEN")}
    env.update(LANG="C.UTF-8", TERM="dumb", **extra)
    return env


def on_terminal(command, cwd, **extra_env):
    """Runs the command on a pseudo-terminal that passes its bytes on
    unchanged; returns what it showed and the exit code."""
    child = pexpect.spawn("sh", ["-c", 'stty -opost; exec "$@"', "sh"] +
                          command, cwd=cwd, env=utf8_env(**extra_env),
                          timeout=HANG)
    child.expect(pexpect.EOF)
    shown = child.before
    child.close()
    return shown, child.exitstatus


def test_utf8_terminal_shows_only_characters(tmp_path):
    """Interrupted on a UTF-8 terminal while the console stream holds part
    of a long line (at a read of the input, through the probe of
    tests/interrupt/write_steps_probe.cc), the run's last blocks go
    through the transcoder too: the terminal shows characters only."""
    probe = os.environ.get("ZANVER_PROBE")
    if not probe:
        pytest.skip("ZANVER_PROBE is not set")
    src = tmp_path / "in.txt"
    src.write_bytes(b"".join(BIG5_A440 * (100 + i * 37 % 1500) + b"\n"
                             for i in range(1000)))
    log = tmp_path / "steps.log"
    shown, code = on_terminal([probe, "-j", str(src)], str(tmp_path),
                              ZANVER_STEP_LOG=str(log))
    assert code == 0
    reads = [n + 1 for n, line in enumerate(log.read_text().splitlines())
             if line.split()[0] == "0"]
    assert len(reads) > 10
    for n in reads[1::max(1, len(reads) // 10)]:
        shown, code = on_terminal([probe, "-j", str(src)], str(tmp_path),
                                  ZANVER_STEP_INTERRUPT=str(n))
        assert code == 1
        text = shown.decode("utf-8")  # no raw byte: it decodes
        assert BIG5_A440.decode("cp950") in text
        assert text.count("\ufffd") == 0


def test_utf8_terminal_gets_no_raw_byte_from_a_pipe(zanver, tmp_path):
    """From a pipe, -a, -aj and -ab write what every converter writes
    alike before the detection ends; on a UTF-8 terminal that is ASCII
    only, and 0x80 and 0xA0 are shown as characters of the code found."""
    # BIG5 with some second bytes 0x40-0x7E, not all: 一中.
    data = b"ab\x80c\xa0d\n" + (BIG5_A440 + b"\xa4\xa4") * 25 + b"\n"
    src = tmp_path / "in.txt"
    src.write_bytes(data)
    for mode in ("-a", "-aj", "-ab"):
        command = ["sh", "-c", 'cat "$1" | exec "$2" %s /dev/stdin' % mode,
                   "sh", str(src), zanver]
        shown, code = on_terminal(command, str(tmp_path))
        assert code == 0, mode
        text = shown.decode("utf-8")  # no raw byte: it decodes
        assert text.startswith("ab"), mode
