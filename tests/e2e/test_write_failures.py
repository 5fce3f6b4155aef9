"""Write failures and write sizes on the run's thread: a failed write ends
the run at once with "can't write" and exit code 3, also while a large
input is still being read and while a pipe's writer has stopped without
closing it; a file or a pipe is written 256 KiB at a time.

The probe (tests/interrupt/write_steps_probe.cc, named by ZANVER_PROBE) is
the program with a hook on the run's steps; ZANVER_STEP_LOG logs the bytes
written at each write.
"""

import os
import random
import resource
import signal
import subprocess

import pytest

HANG = 60
SIZE = 9 * 128 * 1024


def probe_path():
    path = os.environ.get("ZANVER_PROBE")
    if not path or not os.access(path, os.X_OK):
        pytest.skip("no probe (set ZANVER_PROBE)")
    return path


def mixed_text(rng, size):
    """BIG5 and Shift-JIS pairs, half-width katakana with and without
    marks, ASCII, LF and CR LF, lead bytes before an LF, user rows."""
    out = bytearray()
    while len(out) < size:
        r = rng.random()
        if r < 0.4:
            out += bytes([rng.randint(0x81, 0xFE), rng.randint(0x40, 0xFE)])
        elif r < 0.5:
            out.append(rng.randint(0xA6, 0xDD))
            if rng.random() < 0.5:
                out.append(rng.choice([0xDE, 0xDF]))
        elif r < 0.85:
            out.append(rng.randint(0x20, 0x7E))
        elif r < 0.92:
            out += b"\n"
        elif r < 0.96:
            out += b"\r\n"
        elif r < 0.98:
            out += bytes([rng.randint(0xA1, 0xF9)]) + b"\n"
        else:
            out += bytes([rng.choice([0xEB, 0xEC]), rng.randint(0x40, 0xFC)])
    return bytes(out[:size]).replace(b"\x1a", b"")


MIXED = mixed_text(random.Random(1818), SIZE)


def run_probe(probe, args, env, stdout=subprocess.PIPE):
    done = subprocess.run([probe] + args, stdout=stdout,
                          stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                          env=dict(os.environ, **env), timeout=HANG)
    return done.returncode, done.stdout, done.stderr


@pytest.mark.parametrize("named", [False, True])
def test_write_failure_while_the_input_is_read(tmp_path, named):
    """The first write fails (/dev/full) with most of a large input still
    to be read: "can't write" (not with -y) and exit code 3."""
    probe = probe_path()
    src = tmp_path / "in.txt"
    src.write_bytes(MIXED * 8)
    if named:
        got = run_probe(probe, ["-y", "-j", str(src), "/dev/full"], {})
        want_err = b""
    else:
        with open("/dev/full", "wb") as full:
            got = run_probe(probe, ["-j", str(src)], {}, stdout=full)
        want_err = b"can't write standard output\r\n"
    assert (got[0], got[2]) == (3, want_err)


def file_size_limit(size):
    """For preexec_fn: writes past size bytes fail (EFBIG), not kill."""
    def limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
    return limit


def test_write_failure_after_part_of_the_output(tmp_path):
    """A write fails after 3 MiB of the output (a file size limit), in the
    middle of the input's reads: "can't write 'name'" and exit code 3,
    every time."""
    probe = probe_path()
    src = tmp_path / "in.txt"
    src.write_bytes(MIXED * 8)
    out = tmp_path / "o.txt"
    for _ in range(5):
        done = subprocess.run(
            [probe, "-j", str(src), str(out)], timeout=HANG,
            stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
            stderr=subprocess.PIPE, preexec_fn=file_size_limit(3 << 20))
        assert (done.returncode, done.stderr) == (
            3, b"can't write '%s'\r\n" % bytes(out))
        out.unlink()


def test_write_failure_while_a_pipe_waits():
    """From a pipe whose writer has stopped (and does not close it), a
    failed write still ends the run at once, without waiting for more
    input."""
    probe = probe_path()
    with open("/dev/full", "wb") as full:
        proc = subprocess.Popen(
            [probe, "-j", "/dev/stdin"], stdin=subprocess.PIPE,
            stdout=full, stderr=subprocess.PIPE)
    try:
        proc.stdin.write(MIXED[:300000])
        proc.stdin.flush()
        err = proc.stderr.read()  # at its end, with the pipe still open
        proc.wait(timeout=HANG)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        proc.stdin.close()
        proc.stderr.close()
    assert (proc.returncode, err) == (3, b"can't write standard output\r\n")


@pytest.mark.parametrize("to_file", [True, False])
def test_write_sizes(tmp_path, to_file):
    """The output is written 256 KiB at a time; only the last write is
    shorter. (The sizes are the steps between the bytes written that the
    probe logs at each write.)"""
    probe = probe_path()
    src = tmp_path / "in.txt"
    src.write_bytes(MIXED * 4)
    log = tmp_path / "steps.log"
    args = ["-y", "-j", str(src)]
    if to_file:
        args.append(str(tmp_path / "o.txt"))
    code, _, err = run_probe(probe, args, {"ZANVER_STEP_LOG": str(log)})
    assert (code, err) == (0, b"")
    written = [int(line.split()[2]) for line in
               log.read_text().splitlines() if line.startswith("1 ")]
    sizes = [b - a for a, b in zip([0] + written, written)]
    assert len(sizes) > 4
    assert set(sizes[:-1]) == {256 * 1024}, sizes
