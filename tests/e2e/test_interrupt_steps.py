"""An interrupt at any step of the run's thread leaves exactly the complete
1024-byte blocks of the output given so far, a prefix of the whole output,
and exit code 1; once the last write has written the whole output, it
leaves the output complete and exit code 0.

The probe (tests/interrupt/write_steps_probe.cc, named by ZANVER_PROBE) is
the program with a hook on those steps: it logs "STEP GIVEN" at each and
raises SIGINT at the n-th. A first run lists the steps; then a run is
interrupted at each of them (or at an even spread of them when there are
many). A pipe's reads come in sizes of their own from run to run, so what
the interrupted run must leave is read from its own log.
"""

import os
import random
import subprocess

import pytest

BLOCK = 1024
HANG = 60
MAX_RUNS = 80  # interrupted runs per case


def probe_path():
    path = os.environ.get("ZANVER_PROBE")
    if not path or not os.access(path, os.X_OK):
        pytest.skip("no probe (set ZANVER_PROBE)")
    return path


def big5_text(size, seed=1):
    """BIG5 pairs and ASCII with an LF every few dozen bytes."""
    rng = random.Random(seed)
    out = bytearray()
    while len(out) < size:
        r = rng.random()
        if r < 0.45:
            out += bytes([rng.randint(0xA4, 0xC6), rng.randint(0xA1, 0xFE)])
        elif r < 0.95:
            out.append(rng.randint(0x20, 0x7E))
        else:
            out += b"\n"
    return bytes(out[:size])


def read_steps(log):
    with open(log) as f:
        steps = [tuple(int(x) for x in line.split()) for line in f]
    os.unlink(log)
    return steps


def run_probe(probe, folder, args, output, stdin_data, at):
    """Runs the probe; output is "file", "stdout" (sent to a file) or
    "pipe". Returns (exit code, error stream, output bytes, steps logged:
    (step, given, written))."""
    log = os.path.join(folder, "steps.log")
    env = dict(os.environ, ZANVER_STEP_INTERRUPT=str(at),
               ZANVER_STEP_LOG=log)
    out_path = os.path.join(folder, "out.txt")
    if os.path.exists(out_path):
        os.unlink(out_path)
    argv = [probe, "-y"] + args + ([out_path] if output == "file" else [])
    stdin = subprocess.PIPE if stdin_data is not None else subprocess.DEVNULL
    if output == "pipe":
        proc = subprocess.run(argv, input=stdin_data, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, env=env, timeout=HANG)
        return proc.returncode, proc.stderr, proc.stdout, read_steps(log)
    with open(out_path if output == "stdout" else os.devnull, "wb") as out:
        proc = subprocess.run(argv, input=stdin_data, stdout=out,
                              stderr=subprocess.PIPE, env=env, timeout=HANG)
    with open(out_path, "rb") as f:
        return proc.returncode, proc.stderr, f.read(), read_steps(log)


# (name, options, input size, input through standard input)
CASES = [
    ("file_j", ["-j"], 3 * 256 * 1024 + 777, False),
    ("file_a", ["-a"], 600 * 1024 + 5, False),
    ("pipe_a", ["-a"], 700 * 1024 + 3, True),
    ("pipe_j", ["-j"], 300 * 1024, True),
]


@pytest.mark.parametrize("output", ["file", "stdout", "pipe"])
@pytest.mark.parametrize("name,options,size,piped", CASES,
                         ids=[c[0] for c in CASES])
def test_interrupt_at_every_step(tmp_path, output, name, options, size,
                                 piped):
    probe = probe_path()
    folder = str(tmp_path)
    text = big5_text(size)
    # An ASCII start: in -a, a pipe writes it before it keeps anything.
    text = b"plain start\n" * 3000 + text
    in_path = os.path.join(folder, "in.txt")
    with open(in_path, "wb") as f:
        f.write(text)
    args = options + (["/dev/stdin"] if piped else [in_path])
    stdin_data = text if piped else None
    code, err, full, steps = run_probe(probe, folder, args, output,
                                       stdin_data, 0)
    assert (code, err) == (0, b"")
    assert steps, "no steps logged"
    picks = range(1, len(steps) + 1)
    if len(steps) > MAX_RUNS:
        picks = sorted({1 + i * (len(steps) - 1) // (MAX_RUNS - 1)
                        for i in range(MAX_RUNS)})
    for n in picks:
        code, err, got, seen = run_probe(probe, folder, args, output,
                                         stdin_data, n)
        if len(seen) < n:  # a pipe read in fewer pieces: the run ended
            assert (code, err, got) == (0, b"", full)
            continue
        step, given, written = seen[n - 1]
        assert len(seen) == n, "went on after the interrupt"
        if written == len(full):
            # The last write has written everything: the output is
            # complete, and an interrupt met after it changes nothing.
            assert (code, err, got) == (0, b"", full), "step %d" % n
            continue
        want = max(given // BLOCK * BLOCK, written)
        assert (code, err) == (1, b""), "step %d (%d)" % (n, step)
        assert len(got) == want, "step %d (kind %d, given %d)" % (n, step,
                                                                 given)
        assert got == full[:want], "step %d" % n
