#!/usr/bin/env python3
"""Large files on a disk are converted on several threads: the same bytes as
on one thread, and after an interrupt the same whole blocks.

    parallel.py ZANVER PROBE GROUP

ZANVER is the program, PROBE the program with hooks on the steps of the
parallel phase (tests/interrupt/write_steps_probe.cc: it logs "parallel
STEP GIVEN" for each and raises SIGINT at the n-th). GROUP is one of
SameBytesAsOneThread, Interrupt.

The one-thread output comes from the same program reading the same file
through a pipe: a pipe is never converted in parallel. Chunks are 256 KiB,
each ending after the first LF of the 64 KiB piece after it.
"""

import os
import random
import signal
import subprocess
import sys
import tempfile
import unittest

ZANVER = None
PROBE = None
HANG = 60.0
CHUNK = 256 * 1024
PIECE = 64 * 1024
BLOCK = 1024
STEP_WRITTEN = 1


def big5_text(rng, size):
    """Text as real BIG5 files have it: pairs and ASCII, an LF every 30 or
    so bytes (some as CR LF), now and then a lead byte before an LF or an
    invalid trail byte, and bytes of the user-defined rows."""
    out = bytearray()
    while len(out) < size:
        r = rng.random()
        if r < 0.45:
            out += bytes([rng.randint(0xA4, 0xC6),
                          rng.choice([rng.randint(0x40, 0x7E),
                                      rng.randint(0xA1, 0xFE)])])
        elif r < 0.85:
            out.append(rng.randint(0x20, 0x7E))
        elif r < 0.93:
            out += b"\n"
        elif r < 0.96:
            out += b"\r\n"
        elif r < 0.98:
            out += bytes([rng.randint(0xFA, 0xFE), rng.randint(0x40, 0x7E)])
        elif r < 0.99:
            out += bytes([rng.randint(0xA1, 0xF9)]) + b"\n"
        else:
            out += bytes([rng.randint(0x81, 0xA0), 0x30])
    return bytes(out[:size])


def sjis_text(rng, size):
    """Shift-JIS text: kanji and kana pairs, half-width katakana with and
    without their voiced marks, ASCII, LFs and CR LFs, the user rows 0xEB
    and 0xEC, a lead byte before an LF."""
    out = bytearray()
    while len(out) < size:
        r = rng.random()
        if r < 0.4:
            out += bytes([rng.choice([rng.randint(0x88, 0x9F),
                                      rng.randint(0xE0, 0xEA)]),
                          rng.randint(0x40, 0xFC)])
        elif r < 0.5:
            out.append(rng.randint(0xA6, 0xDD))
            if rng.random() < 0.5:
                out.append(rng.choice([0xDE, 0xDF]))
        elif r < 0.85:
            out.append(rng.randint(0x20, 0x7E))
        elif r < 0.93:
            out += b"\n"
        elif r < 0.96:
            out += b"\r\n"
        elif r < 0.98:
            out += bytes([rng.choice([0xEB, 0xEC]), rng.randint(0x40, 0xFC)])
        else:
            out += bytes([rng.randint(0x81, 0x9F)]) + b"\n"
    return bytes(out[:size])


def without_lf(text, start, end):
    """text with no LF in [start, end)."""
    return text[:start] + text[start:end].replace(b"\n", b"x") + text[end:]


def put(text, at, data):
    return text[:at] + data + text[at + len(data):]


def cut_points(rng):
    """BIG5 text whose chunk edges fall where cutting could go wrong: an LF
    as a chunk's first byte, as the last byte before it, as the last byte
    of the piece after it; a CR LF and a lead byte across the edge. At the
    edge of chunk 9 there is no LF in the piece after it, so chunks 0..7
    are converted in parallel and the run goes on from the start of chunk 8
    on its own."""
    text = big5_text(rng, 11 * CHUNK)
    for k in range(1, 9):
        at = k * CHUNK
        if k % 4 == 1:
            text = without_lf(text, at - 64, at)
            text = put(text, at, b"\n")
        elif k % 4 == 2:
            text = without_lf(text, at, at + PIECE)
            text = put(text, at - 1, b"\n")
            text = put(text, at + PIECE - 1, b"\n")
        elif k % 4 == 3:
            text = without_lf(text, at - 64, at + 64)
            text = put(text, at - 2, b"\xa4\r\n")
        else:
            text = without_lf(text, at - 64, at + 64)
            text = put(text, at - 1, b"\xa4\n")
    return without_lf(text, 9 * CHUNK, 9 * CHUNK + PIECE)


class Folder(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zanver-parallel-")

    def tearDown(self):
        for name in os.listdir(self.dir):
            os.unlink(os.path.join(self.dir, name))
        os.rmdir(self.dir)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data):
        with open(self.path(name), "wb") as f:
            f.write(data)
        return self.path(name)

    def read(self, name):
        with open(self.path(name), "rb") as f:
            return f.read()


class SameBytesAsOneThread(Folder):
    def one_thread(self, args, data):
        """The output of the run reading data through a pipe."""
        proc = subprocess.run([ZANVER, "-y"] + args + ["/dev/stdin"],
                              input=data, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=HANG)
        self.assertEqual((proc.returncode, proc.stderr), (0, b""))
        return proc.stdout

    def parallel(self, args, name, to_stdout):
        """The output of the probe on the file, and the chunks it wrote in
        parallel."""
        log = self.path("steps.log")
        out = self.path("out.txt")
        for f in (log, out):
            if os.path.exists(f):
                os.unlink(f)
        cmd = [PROBE, "-y"] + args + [self.path(name)]
        with open(out if to_stdout else os.devnull, "wb") as sink:
            proc = subprocess.run(cmd + ([] if to_stdout else [out]),
                                  stdout=sink, stderr=subprocess.PIPE,
                                  env=dict(os.environ, ZANVER_STEP_LOG=log),
                                  timeout=HANG)
        self.assertEqual((proc.returncode, proc.stderr), (0, b""))
        written = 0
        if os.path.exists(log):
            with open(log) as f:
                written = sum(line.split()[:2] == ["parallel", "1"]
                              for line in f)
        return self.read("out.txt"), written

    def test_cases(self):
        rng = random.Random(1729)
        tutor = big5_text(rng, 3 * 1024 * 1024 + 12345)
        kana = sjis_text(rng, 3 * 1024 * 1024 + 777)
        stop = put(tutor, 5 * CHUNK + 1000, b"\x1a")
        # What the converter holds when the 0x1A comes is written.
        lead_stop = put(tutor, 5 * CHUNK + 1000, b"\n\xa4\x1a")
        kana_stop = put(kana, 5 * CHUNK + 1000, b"\n\xb6\x1a")
        # A stretch of empty lines: a chunk's output is more than a
        # quarter larger than its input, so the run goes on from there.
        lines = put(tutor, 3 * CHUNK + 5000, b"\n" * CHUNK)
        no_lf = without_lf(tutor, 4 * CHUNK - 100, 5 * CHUNK + 2 * PIECE)
        # (label, input, options, to standard output, chunks in parallel:
        # exactly, or None for at least one)
        cases = [
            ("big5", tutor, ["-j"], False, None),
            ("big5-user-chars-space", tutor, ["-j", "-u", "-s"], False, None),
            ("big5-detected", tutor, ["-a"], False, None),
            ("big5-to-standard-output", tutor, ["-j"], True, None),
            ("sjis-kana", kana, ["-b"], False, None),
            ("sjis-kana-user-chars", kana, ["-b", "-u", "-s"], True, None),
            ("sjis-detected", kana, ["-ab"], False, None),
            ("cut-points", cut_points(rng), ["-j"], False, 8),
            ("0x1a-in-chunk-5", stop, ["-j"], False, 5),
            ("lead-byte-and-0x1a", lead_stop, ["-j"], False, 5),
            ("katakana-and-0x1a", kana_stop, ["-b"], False, 5),
            ("empty-lines-in-chunk-3", lines, ["-j"], False, 3),
            ("no-lf-across-chunk-4-and-5", no_lf, ["-j"], False, 3),
            ("copied-as-it-is", kana, ["-aj"], False, None),
        ]
        for label, data, args, to_stdout, chunks in cases:
            with self.subTest(label):
                self.write("in.txt", data)
                got, written = self.parallel(args, "in.txt", to_stdout)
                if chunks is None:
                    self.assertGreater(written, 0)
                else:
                    self.assertEqual(written, chunks)
                self.assertEqual(got, self.one_thread(args, data))


class Interrupt(Folder):
    """An interrupt at every step of the parallel phase leaves exactly the
    whole 1024-byte blocks of what the phase had given: a buffer of one
    block passes a full block on only when the next byte comes."""

    def run_probe(self, to_stdout, interrupt_at, log=None):
        out = self.path("out.txt")
        if os.path.exists(out):
            os.unlink(out)
        env = dict(os.environ, ZANVER_PARALLEL_INTERRUPT=str(interrupt_at))
        if log:
            env["ZANVER_STEP_LOG"] = log
        args = [PROBE, "-y", "-j", self.path("in.txt")]
        with open(out if to_stdout else os.devnull, "wb") as sink:
            proc = subprocess.run(args + ([] if to_stdout else [out]),
                                  stdout=sink, stderr=subprocess.PIPE,
                                  stdin=subprocess.DEVNULL, env=env,
                                  timeout=HANG)
        return proc.returncode, proc.stderr, self.read("out.txt")

    def check_every_step(self, to_stdout):
        self.write("in.txt", big5_text(random.Random(4), 3 * 1024 * 1024))
        log = self.path("steps.log")
        code, err, whole = self.run_probe(to_stdout, 0, log)
        self.assertEqual((code, err), (0, b""))
        with open(log) as f:
            steps = [int(line.split()[2]) for line in f
                     if line.startswith("parallel ")]
        os.unlink(log)
        self.assertGreater(len(steps), 5)
        for n, given in enumerate(steps, 1):
            with self.subTest(step=n, given=given):
                want = max(given - 1, 0) // BLOCK * BLOCK
                code, err, got = self.run_probe(to_stdout, n)
                self.assertEqual((code, err), (1, b""))
                self.assertEqual(len(got), want)
                self.assertEqual(got, whole[:want])

    def test_output_file(self):
        self.check_every_step(to_stdout=False)

    def test_standard_output_to_a_file(self):
        self.check_every_step(to_stdout=True)

    def test_first_chunk_ending_a_page(self):
        # 4095 LFs up to and with the one at CHUNK, so the first chunk's
        # output is 262145 + 4095 bytes, 65 pages exactly. Its last block
        # stays held: the next byte has not come yet.
        text = bytearray(b"a" * 12 * CHUNK)
        for i in range(4094):
            text[64 * i + 63] = 10
        for at in range(CHUNK, len(text), 64):
            text[at] = 10
        self.write("in.txt", bytes(text))
        code, err, whole = self.run_probe(False, 0)
        self.assertEqual((code, err), (0, b""))
        code, err, got = self.run_probe(False, 2)  # after the first chunk
        self.assertEqual((code, err), (1, b""))
        self.assertEqual(got, whole[:(65 * 4096 - 1) // BLOCK * BLOCK])


if __name__ == "__main__":
    ZANVER = os.path.abspath(sys.argv[1])
    PROBE = os.path.abspath(sys.argv[2])
    group = sys.argv[3]
    del sys.argv[1:4]
    unittest.main(defaultTest=group)
