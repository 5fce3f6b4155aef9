"""Converting on several threads writes the same bytes as the run's thread
alone: at the chunks' edges (128 KiB, cut after the last LF), where a
chunk has no LF to cut at, where a 0x1A ends the input in a later chunk,
in both directions and with -u and -s, from a file and from a pipe (the
analysing modes keep what they read for the replay first).

The probe (tests/interrupt/write_steps_probe.cc, named by ZANVER_PROBE)
takes the number of converting threads from ZANVER_THREADS (0: none),
whatever the machine's load.
"""

import os
import random
import resource
import signal
import subprocess

import pytest

CHUNK = 128 * 1024
HANG = 60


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


def inputs():
    rng = random.Random(1818)
    body = mixed_text(rng, 9 * CHUNK)
    cases = {"mixed": body}
    # An LF as the last byte of a chunk, as the first byte after it, a CR
    # before the LF on either side of the cut, a lead byte just before it.
    for name, piece in [("lf_last", b"\n"), ("lf_first", b"x\n"),
                        ("cr_lf", b"\r\n"), ("lead_lf", b"\xa4\n"),
                        ("lead_cr_lf", b"\x88\r\n")]:
        data = bytearray(b"a" * (6 * CHUNK))
        for k in range(1, 6):
            at = k * CHUNK - len(piece) + (k % 3) - 1
            data[at:at + len(piece)] = piece
        cases[name] = bytes(data)
    # A chunk without any LF in the middle (the run's thread goes on from
    # there), and a line of several chunks.
    cases["no_lf"] = (body[:3 * CHUNK] + b"\xa4\x40" * (CHUNK // 2 + 7) +
                      body[:4 * CHUNK])
    cases["long_line"] = b"\xa4\x40" * (3 * CHUNK) + b"\n" + body[:CHUNK]
    # A 0x1A in the fifth chunk.
    cases["eof_late"] = body[:5 * CHUNK - 100] + b"\x1a" + body[:CHUNK]
    cases["eof_on_edge"] = body[:4 * CHUNK] + b"\x1a" + body[:2 * CHUNK]
    # Sizes at the chunk multiples.
    for k in (2, 3, 8):
        for d in (-1, 0, 1):
            cases["size_%d_%d" % (k, d)] = mixed_text(rng, k * CHUNK + d)
    return cases


INPUTS = inputs()


def convert(probe, threads, args, data, piped):
    env = dict(os.environ, ZANVER_THREADS=str(threads))
    if piped:
        done = subprocess.run([probe, "-y"] + args + ["/dev/stdin"],
                              input=data, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, env=env, timeout=HANG)
    else:
        done = subprocess.run([probe, "-y"] + args, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, env=env, timeout=HANG,
                              stdin=subprocess.DEVNULL)
    assert done.stderr == b""
    return done.returncode, done.stdout


@pytest.mark.parametrize("name", sorted(INPUTS))
def test_same_bytes_as_one_thread(tmp_path, name):
    probe = probe_path()
    data = INPUTS[name]
    src = tmp_path / "in.txt"
    src.write_bytes(data)
    for options in (["-j"], ["-b"], ["-j", "-u", "-s"], ["-b", "-s"]):
        want = convert(probe, 0, options + [str(src)], data, False)
        for threads in (1, 3):
            got = convert(probe, threads, options + [str(src)], data, False)
            assert got == want, (options, threads)
    for mode in ("-a", "-aj", "-ab"):
        want = convert(probe, 0, [mode], data, True)
        got = convert(probe, 3, [mode], data, True)
        assert got == want, mode


def run_probe(probe, args, env, stdout=subprocess.PIPE):
    done = subprocess.run([probe] + args, stdout=stdout,
                          stderr=subprocess.PIPE, stdin=subprocess.DEVNULL,
                          env=dict(os.environ, **env), timeout=HANG)
    return done.returncode, done.stdout, done.stderr


@pytest.mark.parametrize("failing", [0x1, 0x2, 0x4, 0x7, 0x100, 0x107])
def test_no_memory_on_a_thread(tmp_path, failing):
    """A converting thread that gets no converter (no memory for one)
    leaves its chunks to the run's thread, which converts them the same
    way; with no memory for the chunks the run converts on its own thread.
    Either way: the same bytes, exit code 0, nothing said."""
    probe = probe_path()
    src = tmp_path / "in.txt"
    src.write_bytes(INPUTS["mixed"] + INPUTS["no_lf"])
    for options in (["-j"], ["-b", "-u", "-s"]):
        args = ["-y"] + options + [str(src)]
        want = run_probe(probe, args, {"ZANVER_THREADS": "0"})
        got = run_probe(probe, args, {"ZANVER_THREADS": "3",
                                      "ZANVER_FAILING_CONVERTERS":
                                      hex(failing)})
        assert want[0] == 0
        assert got == want, (options, hex(failing))


def file_size_limit(size):
    """For preexec_fn: writes past size bytes fail (EFBIG), not kill."""
    def limit():
        signal.signal(signal.SIGXFSZ, signal.SIG_IGN)
        resource.setrlimit(resource.RLIMIT_FSIZE, (size, size))
    return limit


def test_write_failure_while_the_reader_runs(tmp_path):
    """A write fails while the reader still reads a large input: the
    first write of the converted chunks (/dev/full), or one after 3 MiB
    (a file size limit), when the reader is in the middle of its reads.
    The threads are stopped and joined before the input is closed
    (ThreadSanitizer sees no race on it), then "can't write" and exit
    code 3."""
    probe = probe_path()
    src = tmp_path / "in.txt"
    src.write_bytes(INPUTS["mixed"] * 8)
    out = tmp_path / "o.txt"
    for threads in ("1", "3"):
        env = dict(os.environ, ZANVER_THREADS=threads)
        with open("/dev/full", "wb") as full:
            got = run_probe(probe, ["-j", str(src)], {"ZANVER_THREADS":
                                                      threads}, stdout=full)
        assert (got[0], got[2]) == (3, b"can't write standard output\r\n")
        got = run_probe(probe, ["-y", "-j", str(src), "/dev/full"],
                        {"ZANVER_THREADS": threads})
        assert (got[0], got[2]) == (3, b"")
        for _ in range(10):
            done = subprocess.run(
                [probe, "-j", str(src), str(out)], env=env, timeout=HANG,
                stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                stderr=subprocess.PIPE, preexec_fn=file_size_limit(3 << 20))
            assert (done.returncode, done.stderr) == (
                3, b"can't write '%s'\r\n" % bytes(out)), threads
            out.unlink()


def test_write_failure_while_the_reader_waits_for_a_pipe():
    """From a pipe whose writer has stopped (and does not close it), a
    failed write still ends the run at once: the reader, waiting for the
    pipe, sees that it is to stop and is joined."""
    probe = probe_path()
    for threads in ("1", "3"):
        with open("/dev/full", "wb") as full:
            proc = subprocess.Popen(
                [probe, "-j", "/dev/stdin"], stdin=subprocess.PIPE,
                stdout=full, stderr=subprocess.PIPE,
                env=dict(os.environ, ZANVER_THREADS=threads))
        try:
            proc.stdin.write(INPUTS["mixed"][:300000])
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
    """On the run's thread the output is written 256 KiB at a time; on
    threads each converted chunk goes out with what the stream holds, in
    whole 4 KiB units. Only the last write is shorter. (The sizes are the
    steps between the bytes written that the probe logs at each write.)"""
    probe = probe_path()
    src = tmp_path / "in.txt"
    src.write_bytes(INPUTS["mixed"] * 4)
    for threads in ("0", "3"):
        log = tmp_path / ("steps-%s.log" % threads)
        args = ["-y", "-j", str(src)]
        if to_file:
            args.append(str(tmp_path / "o.txt"))
        code, _, err = run_probe(probe, args, {"ZANVER_THREADS": threads,
                                               "ZANVER_STEP_LOG": str(log)})
        assert (code, err) == (0, b"")
        written = [int(line.split()[2]) for line in
                   log.read_text().splitlines() if line.startswith("1 ")]
        sizes = [b - a for a, b in zip([0] + written, written)]
        assert len(sizes) > 4
        if threads == "0":
            assert set(sizes[:-1]) == {256 * 1024}, sizes
        else:
            assert all(n % 4096 == 0 for n in sizes[:-1]), sizes
            assert max(sizes) <= 512 * 1024, sizes
