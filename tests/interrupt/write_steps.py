#!/usr/bin/env python3
"""An interrupt at every step of the write path leaves exactly the complete
1024-byte blocks that a buffer of one block would have passed on, never a
byte twice.

    write_steps.py PROBE

PROBE is the program built with a hook on the steps of passing on what an
output stream on a disk file holds (write_steps_probe.cc). A first run
lists the steps; then, for each step, a run is interrupted there.

The input is text without line ends, copied as it is, so the output file
(or standard output sent to a file) is given its bytes one at a time, and
the k-th pass of blocks comes when a group (512 KiB) is held and the next
byte is written: it has been given g = 524288 * k bytes. Before the pass has
begun, a one-block buffer would have passed on (g - 1) // 1024 blocks (the
last full block waits for the next byte); once it has (an interrupt then
waits for its end), the next byte has come, and it would have passed on
g // 1024. The pass at the end (the close, or the flush of standard
output) is the same with g the whole output.

A pass of blocks hands its group to a writer thread, which writes it while
the run converts the next. The whole check runs three times: as it comes
(the thread mostly done before the next step), with the thread held back
before it begins each group (an interrupt then finds the group handed off
and not begun, and the handler writes it), and with the thread held back
in each write (the handler waits for the write in progress, or the run
waits for it inside a pass and the interrupt takes its course after). The
input is three groups and a bit, so a group is always being written while
the next one is filled.
"""

import os
import signal
import subprocess
import sys
import tempfile
import unittest

PROBE = None
HANG = 20.0
GROUP = 512 * 1024  # DISK_OUTPUT_CAPACITY
BLOCK = 1024
# From this step on (WriteStep: the run has claimed the streams) the pass
# is carried through before the interrupt takes its course.
CLAIMED = 1

# Non-periodic text, no CR, LF or 0x1A: a byte written twice shows.
TEXT = b"".join(b"%07d " % i for i in range(3 * GROUP // 8 + 37))


def expected_length(steps, n, total):
    """What the run interrupted at step n (1-based) leaves behind."""
    passes = 0
    for kind, step in steps[:n]:
        if step == 0 and kind == "blocks":
            passes += 1
    kind, step = steps[n - 1]
    given = total if kind == "whole" else passes * GROUP
    if step >= CLAIMED:
        return given // BLOCK * BLOCK if kind == "blocks" else given
    return (given - 1) // BLOCK * BLOCK


class InterruptAtEveryStep(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zanver-steps-")
        self.input = os.path.join(self.dir, "in.txt")
        with open(self.input, "wb") as f:
            f.write(TEXT)

    def tearDown(self):
        for name in os.listdir(self.dir):
            os.unlink(os.path.join(self.dir, name))
        os.rmdir(self.dir)

    def run_probe(self, to_stdout, interrupt_at, log=None, delay=None):
        out_path = os.path.join(self.dir, "out.txt")
        if os.path.exists(out_path):
            os.unlink(out_path)
        env = dict(os.environ, ZANVER_STEP_INTERRUPT=str(interrupt_at))
        if delay is not None:
            env["ZANVER_WRITER_DELAY"] = str(delay)
        if log:
            env["ZANVER_STEP_LOG"] = log
        args = [PROBE, "-y", self.input] + ([] if to_stdout else [out_path])
        with open(out_path if to_stdout else os.devnull, "wb") as out:
            proc = subprocess.run(args, stdout=out, stderr=subprocess.PIPE,
                                  stdin=subprocess.DEVNULL, env=env,
                                  timeout=HANG)
        with open(out_path, "rb") as f:
            return proc.returncode, proc.stderr, f.read()

    def steps(self, to_stdout):
        log = os.path.join(self.dir, "steps.log")
        code, err, got = self.run_probe(to_stdout, 0, log)
        self.assertEqual((code, err, got), (0, b"", TEXT))
        with open(log) as f:
            steps = [(kind, int(step)) for kind, step in
                     (line.split() for line in f)]
        os.unlink(log)
        # Three passes of blocks, then the one of everything left; each
        # pass goes through every step.
        self.assertEqual(sum(s == (("blocks", 0)) for s in steps), 3)
        self.assertEqual(steps[-1], ("whole", 5))
        return steps

    def check_every_step(self, to_stdout):
        steps = self.steps(to_stdout)
        # The writer thread as it comes, held back before each group it
        # writes (WRITE_STEP_GROUP_WOKEN), and inside each write
        # (WRITE_STEP_GROUP_WRITING).
        for delay in (None, 6, 7):
            for n in range(1, len(steps) + 1):
                with self.subTest(writer_delay=delay, step=n,
                                  at=steps[n - 1]):
                    want = expected_length(steps, n, len(TEXT))
                    code, err, got = self.run_probe(to_stdout, n,
                                                    delay=delay)
                    self.assertEqual((code, err), (1, b""))
                    self.assertEqual(len(got), want)
                    self.assertEqual(got, TEXT[:want])

    def test_output_file(self):
        self.check_every_step(to_stdout=False)

    def test_standard_output_to_a_file(self):
        self.check_every_step(to_stdout=True)


if __name__ == "__main__":
    PROBE = os.path.abspath(sys.argv.pop(1))
    unittest.main()
