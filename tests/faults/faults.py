#!/usr/bin/env python3
"""Fault tests of the zanver binary: a full file system, folders that are
missing or can't be written, files that can't be read, signals during a
long conversion, and a reader that closes the pipe early.

    faults.py ZANVER [unittest options]

Cases that need root (mounting a tmpfs) or another user (permission
checks, which root passes) are skipped with the reason when they can't be
set up. Large inputs are sparse files: they take no room on disk.
"""

import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

ZANVER = None
HANG = 20.0  # seconds after which a run that should end counts as hung

BIG5_A440 = b"\xa4\x40"  # BIG5 U+4E00; SJIS 88 EA
SJIS_88EA = b"\x88\xea"


def crlf_line(text):
    return text.encode() + b"\r\n"


def cant_open(name):
    return crlf_line("can't open '%s'" % name)


def cant_write(name):
    return crlf_line("can't write '%s'" % name)


def cant_find(name):
    return crlf_line("can't find '%s'" % name)


def question(name):
    return ("'%s' is exist. overwrite? (y/n) " % name).encode()


OK = b"Converted OK !!\r\n"
YES = b"y\r\n"


def run(args, cwd, stdin=b"", prefix=(), stdout=subprocess.PIPE):
    proc = subprocess.run(list(prefix) + [ZANVER] + list(args), cwd=cwd,
                          input=stdin, stdout=stdout, stderr=subprocess.PIPE,
                          timeout=HANG)
    return proc.returncode, proc.stdout, proc.stderr


def sparse_input(path, size, head=BIG5_A440):
    """A file of size bytes: head, then zeros (a hole). As BIG5 it starts
    with a pair and goes on with single bytes; converted, it is the SJIS
    pair followed by the same zeros."""
    with open(path, "wb") as f:
        f.write(head)
        f.truncate(size)
    if os.stat(path).st_blocks * 512 > 1 << 20:
        os.unlink(path)
        raise unittest.SkipTest("the file system here has no sparse files")


class Folder(unittest.TestCase):
    """Each test gets a fresh folder, its working directory."""

    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zanver-faults-")
        os.chmod(self.dir, 0o755)  # another user must get in

    def tearDown(self):
        for root, dirs, _ in os.walk(self.dir):
            for d in dirs:
                os.chmod(os.path.join(root, d), 0o755)
        shutil.rmtree(self.dir, ignore_errors=True)

    def path(self, name):
        return os.path.join(self.dir, name)

    def write(self, name, data, mode=None):
        with open(self.path(name), "wb") as f:
            f.write(data)
        if mode is not None:
            os.chmod(self.path(name), mode)


class FullFileSystem(Folder):
    """The output goes to a 64 KiB tmpfs that fills up during the run or is
    full before it. A write failure is never success: "can't write" (not
    with -y) and exit code 3, never "Converted OK !!". An output of many
    256 KiB groups fails at one of its writes during the run, with short
    lines as with none."""

    def setUp(self):
        super().setUp()
        if os.geteuid() != 0:
            self.skipTest("mounting a tmpfs needs root (the /dev/full cases "
                          "of the end-to-end suite still run)")
        self.mnt = self.path("mnt")
        os.mkdir(self.mnt)
        done = subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k",
                               "zanver-full", self.mnt],
                              stderr=subprocess.PIPE)
        if done.returncode != 0:
            self.skipTest("can't mount a tmpfs here: %s" % done.stderr)
        self.addCleanup(self.unmount)

    def unmount(self):
        if subprocess.run(["umount", self.mnt]).returncode != 0:
            subprocess.run(["umount", "-l", self.mnt])

    def fill_up(self):
        fd = os.open(os.path.join(self.mnt, "filler"),
                     os.O_WRONLY | os.O_CREAT, 0o644)
        try:
            while os.write(fd, b"\0" * 512) > 0:
                pass
        except OSError:
            pass  # full
        finally:
            os.close(fd)

    def test_full_file_system(self):
        big = BIG5_A440 * 100000  # 200 KB of output: more than fits
        small = BIG5_A440 * 2     # fails only when the file is closed
        # 2 MB: many groups, one of whose writes fails
        huge = BIG5_A440 * 1000000
        # 4 MB of lines, whose first write fails
        lines = (BIG5_A440 * 20 + b"\n") * 100000
        self.write("lines.txt", lines)
        self.write("big.txt", big)
        self.write("small.txt", small)
        self.write("huge.txt", huge)
        # (label, args, what is on the file system first, keys, stderr)
        cases = [
            ("fills-during-run", ["big.txt", "mnt/o.txt"], "nothing", b"",
             cant_write("mnt/o.txt")),
            ("fills-during-run-quiet", ["-y", "big.txt", "mnt/o.txt"],
             "nothing", b"", b""),
            ("fills-in-a-group", ["huge.txt", "mnt/o.txt"], "nothing",
             b"", cant_write("mnt/o.txt")),
            ("fills-in-a-group-quiet", ["-y", "huge.txt", "mnt/o.txt"],
             "nothing", b"", b""),
            ("fills-with-lines", ["lines.txt", "mnt/o.txt"],
             "nothing", b"", cant_write("mnt/o.txt")),
            ("fills-with-lines-quiet", ["-y", "lines.txt", "mnt/o.txt"],
             "nothing", b"", b""),
            ("full-before-small-output", ["small.txt", "mnt/o.txt"], "full",
             b"", cant_write("mnt/o.txt")),
            # Emptying the old file frees less than the output needs.
            ("full-before-existing-output", ["big.txt", "mnt/o.txt"],
             "old file, then full", b"y",
             question("mnt/o.txt") + YES + cant_write("mnt/o.txt")),
        ]
        for label, args, before, keys, want_err in cases:
            with self.subTest(label):
                for f in os.listdir(self.mnt):
                    os.unlink(os.path.join(self.mnt, f))
                if before.startswith("old file"):
                    with open(os.path.join(self.mnt, "o.txt"), "wb") as f:
                        f.write(b"old")
                if before.endswith("full"):
                    self.fill_up()
                code, out, err = run(args, self.dir, stdin=keys)
                self.assertEqual((code, out, err), (3, b"", want_err))
        for name in ("huge.txt", "lines.txt"):
            with self.subTest("standard-output-on-full-file-system",
                              input=name):
                for f in os.listdir(self.mnt):
                    os.unlink(os.path.join(self.mnt, f))
                with open(os.path.join(self.mnt, "out"), "wb") as sink:
                    code, _, err = run([name], self.dir, stdout=sink)
                self.assertEqual((code, err),
                                 (3, b"can't write standard output\r\n"))


class Permissions(Folder):
    """Folders and files the user may not use. As root the program runs as
    the user nobody, since root passes every permission check."""

    def as_user(self):
        if os.geteuid() != 0:
            return ()
        if shutil.which("setpriv") is None:
            self.skipTest("running as root without setpriv to drop to nobody")
        return ("setpriv", "--reuid=nobody", "--regid=nogroup",
                "--clear-groups")

    def test_output_and_input_not_allowed(self):
        prefix = self.as_user()
        self.write("b.txt", BIG5_A440)
        os.mkdir(self.path("locked"), 0o555)
        self.write("locked/old.txt", b"old", mode=0o644)
        self.write("ro.txt", b"old", mode=0o444)
        self.write("secret.txt", BIG5_A440, mode=0o000)
        # (label, args, keys, exit, stderr, {file: content or None})
        cases = [
            ("missing-folder", ["b.txt", "nowhere/o.txt"], b"", 3,
             cant_open("nowhere/o.txt"), {"nowhere": None}),
            ("missing-folder-quiet", ["-y", "b.txt", "nowhere/o.txt"], b"", 3,
             b"", {"nowhere": None}),
            ("unwritable-folder", ["b.txt", "locked/o.txt"], b"", 3,
             cant_open("locked/o.txt"), {"locked/o.txt": None}),
            ("existing-file-in-unwritable-folder",
             ["b.txt", "locked/old.txt"], b"y", 3,
             question("locked/old.txt") + YES + cant_open("locked/old.txt"),
             {"locked/old.txt": b"old"}),
            ("read-only-output", ["b.txt", "ro.txt"], b"y", 3,
             question("ro.txt") + YES + cant_open("ro.txt"),
             {"ro.txt": b"old"}),
            ("read-only-output-quiet", ["-y", "b.txt", "ro.txt"], b"", 3, b"",
             {"ro.txt": b"old"}),
            ("unreadable-input", ["secret.txt", "o.txt"], b"", 1,
             cant_find("secret.txt"), {"o.txt": None}),
        ]
        for label, args, keys, want_code, want_err, files in cases:
            with self.subTest(label):
                code, out, err = run(args, self.dir, stdin=keys, prefix=prefix)
                self.assertEqual((code, out, err), (want_code, b"", want_err))
                for name, want in files.items():
                    p = self.path(name)
                    if want is None:
                        self.assertFalse(os.path.lexists(p), name)
                    else:
                        with open(p, "rb") as f:
                            self.assertEqual(f.read(), want, name)


LONG = 64 << 30  # a sparse 64 GiB input: a whole conversion takes minutes


class Signals(Folder):
    """A signal during a long conversion ends the run at once. An interrupt
    gives exit code 1 and drops what the 1024-byte output buffer holds, so
    only whole blocks have been written; the other signals end it as they
    usually end a process. -j converts the zeros as BIG5; -a copies them
    byte for byte (they are far more than one byte in eight)."""

    def test_signal_during_conversion(self):
        sparse_input(self.path("long.txt"), LONG)
        # (label, signal, expected status, output to a file?, mode)
        cases = [
            ("interrupt-to-file", signal.SIGINT, 1, True, "-j"),
            ("interrupt-to-pipe", signal.SIGINT, 1, False, "-j"),
            ("terminate-to-file", signal.SIGTERM, -signal.SIGTERM, True, "-j"),
            ("hang-up-to-pipe", signal.SIGHUP, -signal.SIGHUP, False, "-j"),
            ("interrupt-copy-to-file", signal.SIGINT, 1, True, "-a"),
            ("interrupt-copy-to-pipe", signal.SIGINT, 1, False, "-a"),
        ]
        for label, sig, want, to_file, mode in cases:
            with self.subTest(label):
                self.check_signal(sig, want, to_file, mode)

    def check_signal(self, sig, want, to_file, mode):
        out_path = self.path("o.txt")
        if os.path.exists(out_path):
            os.unlink(out_path)
        args = [ZANVER, mode, "long.txt"] + (["o.txt"] if to_file else [])
        proc = subprocess.Popen(args, cwd=self.dir, stdin=subprocess.DEVNULL,
                                stdout=subprocess.PIPE, stderr=subprocess.PIPE)
        try:
            got = b""
            deadline = time.monotonic() + HANG
            # Let it get well into the conversion first.
            while time.monotonic() < deadline:
                if to_file:
                    if (os.path.exists(out_path) and
                            os.path.getsize(out_path) >= 4 << 20):
                        break
                    time.sleep(0.01)
                else:
                    got += os.read(proc.stdout.fileno(), 1 << 16)
                    if len(got) >= 4 << 20:
                        break
            proc.send_signal(sig)
            rest, err = proc.communicate(timeout=HANG)
        except subprocess.TimeoutExpired:
            proc.kill()
            proc.wait()
            self.fail("no end within %g s of the signal" % HANG)
        self.assertEqual(proc.returncode, want)
        self.assertEqual(err, b"")  # no "Converted OK !!", no message
        if to_file:
            with open(out_path, "rb") as f:
                got = f.read()
        else:
            got += rest
        self.assertLess(len(got), LONG)
        self.assertGreaterEqual(len(got), 4 << 20)
        if sig == signal.SIGINT:
            self.assertEqual(len(got) % 1024, 0)
        self.assertEqual(got[:2], SJIS_88EA if mode == "-j" else BIG5_A440)
        self.assertEqual(got[2:].count(0), len(got) - 2)


class EarlyClosedPipe(Folder):
    """The reader of standard output goes away early."""

    def test_reader_closes_early(self):
        sparse_input(self.path("long.txt"), LONG)
        script = ('"$1" -j long.txt | head -c 100 > head.out;'
                  ' echo "${PIPESTATUS[0]}" > status')
        # (label, SIGPIPE left as it is?, statuses the program may end with)
        cases = [
            # A shell pipeline: the broken pipe ends it, by SIGPIPE.
            ("head-c-100", True, {128 + signal.SIGPIPE}),
            # SIGPIPE ignored by whoever started it: the failed write is
            # reported as an output failure, and it ends the run at once,
            # long before the input is at its end.
            ("head-c-100-sigpipe-ignored", False, {3}),
        ]
        for label, default_pipe, statuses in cases:
            with self.subTest(label):
                prelude = "" if default_pipe else "trap '' PIPE; "
                try:
                    subprocess.run(["bash", "-c", prelude + script, "bash",
                                    ZANVER], cwd=self.dir, timeout=HANG,
                                   check=True)
                except subprocess.TimeoutExpired:
                    self.fail("the pipeline did not end within %g s" % HANG)
                with open(self.path("head.out"), "rb") as f:
                    self.assertEqual(f.read(), SJIS_88EA + b"\0" * 98)
                with open(self.path("status")) as f:
                    self.assertIn(int(f.read()), statuses)


def main():
    global ZANVER
    if len(sys.argv) < 2:
        sys.exit("usage: faults.py ZANVER [unittest options]")
    ZANVER = os.path.abspath(sys.argv[1])
    unittest.main(argv=[sys.argv[0]] + sys.argv[2:], verbosity=2)


if __name__ == "__main__":
    main()
