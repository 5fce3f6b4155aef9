#!/usr/bin/env python3
"""Memory that runs out at every allocation of a run, one at a time.

    alloc_sweep.py ZANVER LIBZANVER_FAIL_ALLOC [unittest options]

A run is counted first (how many allocations it makes, with
tests/faults/fail_alloc.cc preloaded); then it runs once with each of
them failing, and once more past the last. Each must end with exit code
0, the whole output and the usual messages, or else with a non-zero exit
code (never a signal, never an abort), a message that says memory ran out
(unless -y without -v; never "can't find" about the input that is
there), and an output that is a prefix of the whole one in complete
1024-byte blocks. Linux with glibc (the preloaded library calls glibc's
own allocator).
"""

import os
import shutil
import subprocess
import sys
import tempfile
import unittest

ZANVER = None
PRELOAD = None
HANG = 30.0
BLOCK = 1024


def big5_text(size):
    """An ASCII start, then BIG5 pairs and lines: more than a block of
    output, and bytes a pipe writes at once before it keeps any."""
    out = bytearray(b"plain start\n" * 200)
    i = 0
    while len(out) < size:
        out += bytes([0xA4 + i % 30, 0x40 + i % 60]) + b"x"
        if i % 20 == 19:
            out += b"\n"
        i += 1
    return bytes(out[:size])


BIG5 = big5_text(300 * 1024)
UTF16 = b"\xff\xfe" + "UTF-16 text\n".encode("utf-16-le") * 500

# (name, arguments, standard input or None)
CASES = [
    ("file-to-file", ["-v", "-a", "in.txt", "out.txt"], None),
    ("file-to-stdout-j", ["-v", "-j", "in.txt"], None),
    ("pipe-to-stdout", ["-v", "-a", "/dev/stdin"], BIG5),
    ("pipe-to-file-ab", ["-v", "-ab", "/dev/stdin", "out.txt"], BIG5),
    ("utf16-copied", ["-v", "u16.txt", "out.txt"], None),
    ("quiet-verbose", ["-y", "-v", "in.txt", "out.txt"], None),
    ("plain", ["in.txt", "out.txt"], None),
    ("quiet", ["-y", "in.txt", "out.txt"], None),
]


class AllocationSweep(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zanver-alloc-")
        with open(os.path.join(self.dir, "in.txt"), "wb") as f:
            f.write(BIG5)
        with open(os.path.join(self.dir, "u16.txt"), "wb") as f:
            f.write(UTF16)

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def run_once(self, args, stdin, fail_at):
        """(exit code, output bytes, error stream, allocations counted)."""
        out_path = os.path.join(self.dir, "out.txt")
        count_path = os.path.join(self.dir, "count")
        for path in (out_path, count_path):
            if os.path.exists(path):
                os.unlink(path)
        env = dict(os.environ, LD_PRELOAD=PRELOAD,
                   ZANVER_FAIL_ALLOC=str(fail_at),
                   ZANVER_ALLOC_COUNT=count_path)
        proc = subprocess.run([ZANVER] + args, cwd=self.dir, env=env,
                              input=stdin or b"", stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=HANG)
        out = proc.stdout
        if "out.txt" in args:
            out = b""
            if os.path.exists(out_path):
                with open(out_path, "rb") as f:
                    out = f.read()
        with open(count_path) as f:
            count = int(f.read())
        return proc.returncode, out, proc.stderr, count

    def test_every_allocation_fails_once(self):
        totals = []
        for name, args, stdin in CASES:
            with self.subTest(name):
                code, full, full_err, count = self.run_once(args, stdin, 0)
                self.assertEqual(code, 0, full_err)
                self.assertGreater(len(full), BLOCK)
                says = "-y" not in args or "-v" in args
                failed = 0
                for k in range(1, count + 2):
                    code, out, err, _ = self.run_once(args, stdin, k)
                    where = "%s, allocation %d of %d: exit %d, %r" % (
                        name, k, count, code, err)
                    self.assertGreaterEqual(code, 0, where)  # no signal
                    if code == 0:
                        self.assertEqual((out, err), (full, full_err), where)
                        continue
                    failed += 1
                    self.assertEqual(len(out) % BLOCK, 0, where)
                    self.assertEqual(out, full[:len(out)], where)
                    self.assertNotIn(b"can't find", err, where)
                    if says:
                        self.assertIn(b"out of memory", err, where)
                totals.append("%s: %d allocations, %d runs ended early"
                              % (name, count, failed))
        print("\n".join(totals))


def main():
    global ZANVER, PRELOAD
    if len(sys.argv) < 3:
        sys.exit("usage: alloc_sweep.py ZANVER LIBZANVER_FAIL_ALLOC "
                 "[unittest options]")
    ZANVER = os.path.abspath(sys.argv[1])
    PRELOAD = os.path.abspath(sys.argv[2])
    unittest.main(argv=[sys.argv[0]] + sys.argv[3:], verbosity=2)


if __name__ == "__main__":
    main()
