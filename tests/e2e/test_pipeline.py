"""The reading and writing pipeline, end to end: output sizes at and
around every buffer size reach every kind of output whole, every time; a
full disk or a full TMPDIR is never success and never leaves a hole; an
input rewritten during the run is still read once, byte by byte, in order.

The tmpfs cases need root (mount); they are skipped with the reason where
they can't be set up.
"""

import os
import random
import subprocess
import threading

import pytest

from conftest import run_zanver

KIB = 1024
# The output buffer (256 KiB), the input block (64 KiB), the interrupt's
# block (1 KiB), and outputs of several buffers.
SIZES = [KIB, 64 * KIB, 256 * KIB, 512 * KIB, 3 * 1024 * KIB,
         4 * 1024 * KIB]
REPEAT = 4  # a race at the end showed in one run of two to ten


def ascii_text(out_size):
    """ASCII input whose -j output (LF as CR LF) is exactly out_size bytes:
    lines of 63 bytes and an LF, then the rest without one."""
    lines = out_size // 64
    text = b"".join(b"%062d\n" % i for i in range(lines))
    return text + b"z" * (out_size - 64 * lines)


def crlf(data):
    return data.replace(b"\n", b"\r\n")


@pytest.mark.parametrize("size", [s + d for s in SIZES for d in (-1, 0, 1)])
def test_every_output_whole(zanver, tmp_path, size):
    text = ascii_text(size)
    want = crlf(text)
    assert len(want) == size
    src = tmp_path / "in.txt"
    src.write_bytes(text)
    out = tmp_path / "out.txt"
    for _ in range(REPEAT):
        # A named file.
        done = run_zanver(zanver, ["-y", "-j", str(src), str(out)],
                          str(tmp_path))
        assert done.returncode == 0
        assert out.read_bytes() == want
        # Standard output sent to a file.
        with open(out, "wb") as sink:
            done = subprocess.run([zanver, "-j", str(src)], stdout=sink,
                                  stderr=subprocess.PIPE, timeout=60)
        assert (done.returncode, done.stderr) == (0, b"")
        assert out.read_bytes() == want
        # Standard output to a pipe, and the input from one.
        done = run_zanver(zanver, ["-j", "/dev/stdin"], str(tmp_path),
                          stdin=text)
        assert (done.returncode, done.stderr) == (0, b"")
        assert done.stdout == want


def mount_tmpfs(path, size):
    if os.geteuid() != 0:
        pytest.skip("mounting a tmpfs needs root")
    os.mkdir(path)
    done = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=%s" % size,
                           "zanver-pipeline", path], stderr=subprocess.PIPE)
    if done.returncode != 0:
        pytest.skip("can't mount a tmpfs here: %r" % done.stderr)


def unmount(path):
    if subprocess.run(["umount", path]).returncode != 0:
        subprocess.run(["umount", "-l", path])


@pytest.fixture
def small_tmpfs(tmp_path):
    """A tmpfs of 1 MiB; yields its path."""
    path = str(tmp_path / "mnt")
    mount_tmpfs(path, "1m")
    yield path
    unmount(path)


@pytest.mark.parametrize("groups", [5, 8])
def test_full_disk_under_standard_output(zanver, tmp_path, small_tmpfs,
                                         groups):
    # Exactly a whole number of output buffers, more than the disk (1 MiB)
    # holds: with 5, the last write, at the end of the run, is the one that
    # fails.
    text = ascii_text(groups * 256 * KIB)
    src = tmp_path / "in.txt"
    src.write_bytes(text)
    for options in (["-j"], ["-y", "-j"], ["-a"]):
        with open(os.path.join(small_tmpfs, "out.txt"), "wb") as sink:
            done = subprocess.run([zanver] + options + [str(src)],
                                  stdout=sink, stderr=subprocess.PIPE,
                                  timeout=60)
        assert done.returncode == 3, options
        os.unlink(os.path.join(small_tmpfs, "out.txt"))


def undecided(size):
    """Bytes the detection can't decide on before the end (0xE0 leads both
    codes, and what follows it is skipped) and that are no UTF-8."""
    return b"\xe0A" * (size // 2)


def test_full_tmpdir_under_a_pipe(zanver, tmp_path, small_tmpfs):
    text = b"a plain start\n" * 1000 + undecided(4 * 1024 * KIB)
    whole = run_zanver(zanver, ["-a", "/dev/stdin"], str(tmp_path),
                       stdin=text)
    assert whole.returncode == 0
    env = dict(os.environ, TMPDIR=small_tmpfs)
    for mode in ("-a", "-aj", "-ab"):
        done = run_zanver(zanver, [mode, "/dev/stdin"], str(tmp_path),
                          stdin=text, env=env)
        assert done.returncode == 1, mode
        assert done.stderr == b"can't read '/dev/stdin'\r\n"
        # A prefix of the whole conversion, with more than what memory
        # holds in it: no hole, nothing lost before the failure.
        assert 256 * KIB < len(done.stdout) < len(whole.stdout)
        assert whole.stdout.startswith(done.stdout), mode


def test_ascii_pipe_with_a_small_tmpdir(zanver, tmp_path, small_tmpfs):
    # Bytes that every converter writes alike are never kept.
    text = b"".join(b"line %d of plain text\n" % i for i in range(400000))
    env = dict(os.environ, TMPDIR=small_tmpfs)
    for mode in ("-a", "-aj", "-ab"):
        done = run_zanver(zanver, [mode, "/dev/stdin"], str(tmp_path),
                          stdin=text, env=env)
        assert (done.returncode, done.stderr) == (0, b""), mode
        assert done.stdout == crlf(text), mode


def lines_of(rng, size):
    """ASCII lines of random lengths, exactly size bytes, no CR."""
    out = bytearray()
    while len(out) < size:
        out += b"q" * rng.randint(0, 200) + b"\n"
    return bytes(out[:size])


def test_file_rewritten_during_the_run(zanver, tmp_path):
    # Lines of other lengths, same size: each byte read once, in order,
    # gives an output of the input's length without its CRs.
    size = 24 * 1024 * KIB
    rng = random.Random(18)
    versions = [lines_of(rng, size) for _ in range(3)]
    src = tmp_path / "in.txt"
    src.write_bytes(versions[0])
    out = tmp_path / "out.txt"
    for run in range(8):
        stop = threading.Event()

        def rewrite():
            k = 0
            while not stop.is_set():
                k += 1
                with open(src, "r+b") as f:
                    f.write(versions[k % len(versions)])

        writer = threading.Thread(target=rewrite)
        writer.start()
        try:
            done = run_zanver(zanver, ["-y", "-j", str(src), str(out)],
                              str(tmp_path))
        finally:
            stop.set()
            writer.join()
        assert done.returncode == 0
        got = out.read_bytes()
        assert len(got.replace(b"\r", b"")) == size, "run %d" % run


def blocked_in_write(pid):
    """True when the process's main thread sleeps in write(2) or writev(2)
    (x86-64 numbers)."""
    try:
        with open("/proc/%d/syscall" % pid) as f:
            fields = f.read().split()
    except OSError:
        return False
    return bool(fields) and fields[0] in ("1", "20")


@pytest.mark.skipif(not os.path.exists("/proc/self/syscall") or
                    os.uname().machine != "x86_64",
                    reason="needs /proc/<pid>/syscall on x86-64")
@pytest.mark.parametrize("options", [["-j"], ["-a"]])
def test_interrupt_while_a_write_waits(zanver, tmp_path, options):
    # Standard output is a pipe nobody reads yet: the run waits in a
    # write when the interrupt comes. It still ends with exit code 1 and
    # whole blocks of its output, a prefix.
    import signal
    import time
    text = ascii_text(8 * 1024 * KIB)
    want = crlf(text)
    src = tmp_path / "in.txt"
    src.write_bytes(text)
    proc = subprocess.Popen([zanver] + options + [str(src)],
                            stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                            stdin=subprocess.DEVNULL)
    try:
        deadline = time.monotonic() + 20
        while not blocked_in_write(proc.pid):
            assert time.monotonic() < deadline, "never waited in a write"
            time.sleep(0.01)
        proc.send_signal(signal.SIGINT)
        got = proc.stdout.read()
        err = proc.stderr.read()
        proc.wait(timeout=20)
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        proc.stdout.close()
        proc.stderr.close()
    assert (proc.returncode, err) == (1, b"")
    assert len(got) % 1024 == 0
    assert 0 < len(got) < len(want)
    assert got == want[:len(got)]
