#!/usr/bin/env python3
"""Limit tests of the zanver binary: a 3 GiB input converted with the same
small memory as a 1 MiB one (and a 300 MiB input that nothing decides,
read through a pipe), a 100 MiB line without a line end, 100,000
arguments, and file names with spaces, non-ASCII bytes, "./" and absolute
paths.

    limits.py ZANVER [unittest options]

The huge input is a sparse file (no room on disk); the output is checked
as it streams out of a pipe, never stored. Peak memory is the program's
VmHWM, read from /proc while it waits on a full pipe near the end of its
output: rusage of a child started from Python would count the parent's
memory too, since the peak survives the exec.
"""

import hashlib
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

ZANVER = None
HANG = 120.0
MIB = 1 << 20
GIB = 1 << 30
MEMORY_LIMIT_KIB = 4 * 1024

OK = b"Converted OK !!\r\n"

# A piece of BIG5 text and what it becomes: pairs, ASCII, a CR LF line end
# (the CR is dropped, the LF written as CR LF) and a bare LF.
PIECE = b"\xa4\x40A\xa4\xa4\r\n\xa1\x40\n"
PIECE_OUT = b"\x88\xeaA\x92\x86\r\n\x81\x40\r\n"


def peak_memory_kib(pid):
    with open("/proc/%d/status" % pid) as f:
        for line in f:
            if line.startswith("VmHWM:"):
                return int(line.split()[1])
    raise AssertionError("no VmHWM for %d" % pid)


class Folder(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zanver-limits-")

    def tearDown(self):
        shutil.rmtree(self.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)


def sparse_text(path, size, pieces):
    """A file of size bytes, zeros apart from PIECE at each offset. Returns
    the output expected: (output length, [(output offset, bytes)]). Zeros
    are single bytes in BIG5 and pass unchanged; the last piece may be cut
    by the end of the file, leaving a lead byte alone."""
    with open(path, "wb") as f:
        for at in pieces:
            f.seek(at)
            f.write(PIECE[:size - at])
        f.truncate(size)
    if os.stat(path).st_blocks * 512 > MIB:
        raise unittest.SkipTest("the file system here has no sparse files")
    expected, shift = [], 0
    for at in pieces:
        piece = PIECE[:size - at]
        if piece == PIECE:
            out = PIECE_OUT
        else:
            assert piece == PIECE[:1], "cut pieces only after a lead byte"
            out = piece
        expected.append((at + shift, out))
        shift += len(out) - len(piece)
    return size + shift, expected


def feed_zeros(pipe, size, tail, head=b""):
    """Writes head, size zero bytes and then tail to the pipe, and closes
    it."""
    try:
        pipe.write(head)
        block = bytes(MIB)
        left = size
        while left > 0:
            n = min(left, MIB)
            pipe.write(block[:n])
            left -= n
        pipe.write(tail)
    except BrokenPipeError:
        pass
    finally:
        try:
            pipe.close()
        except BrokenPipeError:
            pass


def convert_streaming(args, cwd, out_len, pieces, feed=None, env=None):
    """Runs zanver with its output on a pipe and checks the output as it
    comes: out_len bytes, zeros but for the pieces. Returns the peak
    memory in KiB, read while the program waits on the full pipe with the
    last 8 MiB (or the second half) of its output not yet read. With feed
    (size, tail[, head]), standard input is a pipe that a thread fills with
    head, size zero bytes and then tail."""
    proc = subprocess.Popen([ZANVER] + args, cwd=cwd,
                            stdin=subprocess.PIPE if feed else
                            subprocess.DEVNULL, stdout=subprocess.PIPE,
                            stderr=subprocess.PIPE, env=env)
    feeder = None
    if feed:
        feeder = threading.Thread(target=feed_zeros,
                                  args=(proc.stdin,) + tuple(feed),
                                  daemon=True)
        feeder.start()
    pause_at = max(out_len - 8 * MIB, out_len // 2)
    peak = None
    pos = 0
    zeros = bytes(MIB)
    fd = proc.stdout.fileno()
    todo = sorted(pieces)
    try:
        while True:
            want = MIB if peak is not None else min(MIB, pause_at - pos)
            if want == 0:
                time.sleep(0.2)  # it fills the pipe and blocks
                assert proc.poll() is None, "ended before its output was read"
                peak = peak_memory_kib(proc.pid)
                continue
            chunk = os.read(fd, want)
            if not chunk:
                break
            n = len(chunk)
            data = bytearray(chunk)
            while todo and todo[0][0] < pos + n:
                at, piece = todo[0]
                lo = at - pos
                have = bytes(data[max(lo, 0):lo + len(piece)])
                part = piece[max(-lo, 0):max(-lo, 0) + len(have)]
                if have != part:
                    raise AssertionError("at output offset %d: %r, want %r"
                                         % (at, have, part))
                data[max(lo, 0):lo + len(piece)] = bytes(len(have))
                if lo + len(piece) > n:
                    break  # goes on in the next chunk
                todo.pop(0)
            if bytes(data) != zeros[:n]:
                bad = next(i for i, b in enumerate(data) if b)
                raise AssertionError("unexpected byte %#x at output offset %d"
                                     % (data[bad], pos + bad))
            pos += n
        code = proc.wait(timeout=HANG)
        err = proc.stderr.read()
    finally:
        if proc.poll() is None:
            proc.kill()
            proc.wait()
        if feeder:
            feeder.join(HANG)
        proc.stdout.close()
        proc.stderr.close()
    assert code == 0 and err == b"", (code, err)
    assert pos == out_len, "output of %d bytes, want %d" % (pos, out_len)
    assert not todo, "pieces never seen: %r" % todo[:3]
    return peak


class HugeInput(Folder):
    """Constant memory: the same peak for 1 MiB and 3 GiB, below 4 MiB."""

    def test_huge_input_constant_memory(self):
        peaks = {}
        # Pieces at the start, across the input's 64 KiB read blocks, across
        # 2 GiB and 4 Gi-bit sized counters, and cut at the very end.
        for label, size, pieces in [
                ("1 MiB", MIB, [0, 65535, MIB // 2, MIB - 1]),
                ("3 GiB", 3 * GIB, [0, 65535, GIB, 2 * GIB - 1, 2 * GIB + 64,
                                    3 * GIB - 100, 3 * GIB - 1])]:
            name = self.path("in.txt")
            out_len, expected = sparse_text(name, size, pieces)
            # -j: under -a so many zeros would be copied byte for byte.
            peaks[label] = convert_streaming(["-j", "in.txt"], self.dir,
                                             out_len, expected)
            os.unlink(name)
        print("\npeak memory (VmHWM): %s" % ", ".join(
            "%s input %d KiB" % kv for kv in peaks.items()), file=sys.stderr)
        for label, kib in peaks.items():
            self.assertLess(kib, MEMORY_LIMIT_KIB, label)
        # The same, give or take the pages a run happens to touch: runs of
        # one input differ by up to ~100 KiB here, while memory that grew
        # with the input would differ by far more for 3,000 times the bytes.
        self.assertLessEqual(abs(peaks["3 GiB"] - peaks["1 MiB"]), 512)

    def test_undecided_pipe_constant_memory(self):
        """Through a pipe in -a mode, an input that nothing decides is read
        to its end by the detection and kept for the copy: beyond a small
        part in memory, in a temporary file (here in the test's folder).
        Its first 64 KiB are letters, so that the zeros after them (fewer
        than one byte in eight of those 64 KiB) are copied with the text
        rules, not byte for byte."""
        peaks = {}
        env = dict(os.environ, TMPDIR=self.dir)
        head = b"a" * (64 * 1024)
        for label, size in [("1 MiB", MIB), ("300 MiB", 300 * MIB)]:
            tail = b"end\n"
            expected = [(0, head), (len(head) + size, b"end\r\n")]
            peaks[label] = convert_streaming(
                ["-a", "/dev/stdin"], self.dir,
                len(head) + size + len(tail) + 1, expected,
                feed=(size, tail, head), env=env)
        print("\npeak memory (VmHWM) through a pipe: %s" % ", ".join(
            "%s input %d KiB" % kv for kv in peaks.items()), file=sys.stderr)
        for label, kib in peaks.items():
            self.assertLess(kib, MEMORY_LIMIT_KIB, label)
        self.assertLessEqual(abs(peaks["300 MiB"] - peaks["1 MiB"]), 512)


class LongLine(Folder):
    def test_line_of_100_mib(self):
        pairs = 50 * MIB  # 100 MiB of BIG5 pairs, no line end anywhere
        with open(self.path("line.txt"), "wb") as f:
            f.write(b"\xa4\x40\xa4\xa4" * (pairs // 2))  # 一中
        for label, args in [("to a pipe", ["line.txt"]),
                            ("paged, to a file", ["-p", "line.txt", "o.txt"])]:
            with self.subTest(label):
                proc = subprocess.run([ZANVER] + args, cwd=self.dir,
                                      stdin=subprocess.DEVNULL,
                                      stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, timeout=HANG)
                out = proc.stdout
                if "o.txt" in args:
                    self.assertEqual((proc.stdout, proc.stderr), (b"", OK))
                    with open(self.path("o.txt"), "rb") as f:
                        out = f.read()
                    os.unlink(self.path("o.txt"))
                self.assertEqual(proc.returncode, 0)
                self.assertEqual(len(out), 2 * pairs)
                self.assertEqual(hashlib.sha1(out).hexdigest(),
                                 hashlib.sha1(b"\x88\xea\x92\x86" *
                                              (pairs // 2)).hexdigest())


class ManyArguments(Folder):
    """100,000 arguments: the third file name on is ignored, and options
    are applied wherever they stand."""

    def test_100000_arguments(self):
        with open(self.path("s.txt"), "wb") as f:
            f.write(b"\x88\xea\n")  # SJIS; -a and -b make it BIG5
        n = 100000
        usage_start = b"ZANVER "
        # (label, argv, exit, stdout starts with, stderr, o.txt content)
        cases = [
            ("names-after-the-output",
             ["s.txt", "o.txt"] + ["x%d" % i for i in range(n - 2)],
             0, b"", OK, b"\xa4\x40\r\n"),
            ("last-mode-far-out",
             ["s.txt", "o.txt"] + (["-x", "name"] * n)[:n - 3] + ["-aj"],
             0, b"", OK, b"\x88\xea\r\n"),
            ("quiet-far-out",
             ["s.txt", "o.txt"] + ["extra"] * (n - 3) + ["-y"],
             0, b"", b"", b"\xa4\x40\r\n"),
            ("help-far-out", ["s.txt", "o.txt"] + ["-x"] * (n - 3) + ["-h"],
             0, usage_start, b"", None),
            # Positions are kept in 16 bits: a name past 32,767 is ignored
            # like a third one, so here no input is named at all.
            ("input-past-32767", ["-x"] * (n - 1) + ["s.txt"],
             0, usage_start, b"", None),
        ]
        for label, args, want_code, want_out, want_err, want_file in cases:
            with self.subTest(label):
                self.assertEqual(len(args), n)
                if os.path.exists(self.path("o.txt")):
                    os.unlink(self.path("o.txt"))
                proc = subprocess.run([ZANVER] + args, cwd=self.dir,
                                      stdin=subprocess.DEVNULL,
                                      stdout=subprocess.PIPE,
                                      stderr=subprocess.PIPE, timeout=HANG)
                self.assertEqual(proc.returncode, want_code)
                self.assertTrue(proc.stdout.startswith(want_out),
                                proc.stdout[:80])
                if not want_out:
                    self.assertEqual(proc.stdout, b"")
                self.assertEqual(proc.stderr, want_err)
                if want_file is None:
                    self.assertFalse(os.path.exists(self.path("o.txt")))
                else:
                    with open(self.path("o.txt"), "rb") as f:
                        self.assertEqual(f.read(), want_file)
                self.assertEqual(sorted(os.listdir(self.dir)),
                                 sorted(["s.txt"] + (["o.txt"] if want_file
                                                     else [])))


class FileNames(Folder):
    """Names the shell hands over unchanged: every message shows them
    exactly as typed, and the files are the ones named."""

    def test_names_as_typed(self):
        os.mkdir(self.path("sub dir"))
        d = os.fsencode(self.dir)
        names = [
            ("space", b"my file.txt"),
            ("big5-bytes", b"\xa4\xa4\xa4\xe5 text.txt"),
            ("invalid-utf8", b"\xff\xfe\x80.txt"),
            ("utf8", "\u65e5\u672c.txt".encode()),
            ("dot-slash", b"./lead.txt"),
            ("dot-slash-folder-with-space", b"./sub dir/in put.txt"),
            ("absolute", d + b"/abs name.txt"),
            ("absolute-non-ascii", d + b"/sub dir/\xa4\x40.txt"),
        ]
        for label, name in names:
            with self.subTest(label):
                path = os.path.join(d, name)
                missing = self.run_it([name])
                self.assertEqual(missing, (1, b"", b"can't find '" + name +
                                           b"'\r\n"))
                with open(path, "wb") as f:
                    f.write(PIECE)
                self.assertEqual(self.run_it([name]), (0, PIECE_OUT, b""))
                # As the output: asked by that name, then written there.
                out = name.replace(b".txt", b" out.txt")
                out_path = os.path.join(d, out)
                with open(out_path, "wb") as f:
                    f.write(b"old")
                self.assertEqual(
                    self.run_it([name, out], keys=b"y"),
                    (0, b"", b"'" + out + b"' is exist. overwrite? (y/n) y"
                     b"\r\n" + OK))
                with open(out_path, "rb") as f:
                    self.assertEqual(f.read(), PIECE_OUT)
                os.unlink(out_path)
                os.unlink(path)

    def run_it(self, args, keys=b""):
        proc = subprocess.run([os.fsencode(ZANVER)] + args, cwd=self.dir,
                              input=keys, stdout=subprocess.PIPE,
                              stderr=subprocess.PIPE, timeout=HANG)
        return proc.returncode, proc.stdout, proc.stderr


def main():
    global ZANVER
    if len(sys.argv) < 2:
        sys.exit("usage: limits.py ZANVER [unittest options]")
    ZANVER = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)


if __name__ == "__main__":
    main()
