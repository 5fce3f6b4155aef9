#!/usr/bin/env python3
"""What a run interrupted at the pager prompt leaves in its output file:
everything up to the end of the prompt, since what standard output holds is
passed on before a key is awaited, and nothing after it. (What an interrupt
leaves while the run writes is tested step by step in write_steps.py.)

    blocks.py ZANVER

The run is stopped at a point where its output is known: with -p and
standard output sent to a file, the pager writes its prompt there and waits
for a key on standard input, which is a pipe this test holds. Given k - 1
keys, the run waits at the k-th prompt; then it gets SIGINT. The output
must be what a run that got every key wrote up to the end of that prompt.

Linux only: the wait is seen in /proc/<pid>/syscall.
"""

import array
import fcntl
import os
import signal
import subprocess
import sys
import tempfile
import termios
import time
import unittest

ZANVER = None
HANG = 20.0
PROMPT = b"\r\nPress any key to continue .... [Esc]:Quit "


def big5_text(lines):
    """Lines of hanzi and ASCII that wrap on an 80-column screen."""
    out = [b"\r\n"]
    for i in range(lines):
        width = 10 + (i * 37) % 70
        out.append(b"\xa4\x40\xa4\xa4" * width + b" line %d\r\n" % i)
    return b"".join(out)


def waiting_for_key(pid, keys_fd):
    """True when the process sleeps in read(2) on standard input with no
    key left in the pipe: only then is it waiting at the last prompt, not
    at an earlier one whose key it has yet to take."""
    try:
        with open("/proc/%d/syscall" % pid) as f:
            fields = f.read().split()
        with open("/proc/%d/stat" % pid) as f:
            state = f.read().rsplit(")", 1)[1].split()[0]
    except OSError:
        return False
    if len(fields) < 2 or fields[0] != "0" or int(fields[1], 16) != 0:
        return False
    unread = array.array("i", [0])
    fcntl.ioctl(keys_fd, termios.FIONREAD, unread)
    return state == "S" and unread[0] == 0


@unittest.skipUnless(os.path.exists("/proc/self/syscall"),
                     "needs /proc/<pid>/syscall")
class InterruptAtPrompt(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="zanver-interrupt-")
        self.input = os.path.join(self.dir, "in.txt")
        with open(self.input, "wb") as f:
            f.write(big5_text(4000))
        self.full = self.run_all_keys()

    def tearDown(self):
        for name in os.listdir(self.dir):
            os.unlink(os.path.join(self.dir, name))
        os.rmdir(self.dir)

    def run_all_keys(self):
        path = os.path.join(self.dir, "full.txt")
        with open(path, "wb") as out:
            proc = subprocess.run([ZANVER, "-p", "-j", self.input],
                                  input=b"x" * 100000, stdout=out,
                                  stderr=subprocess.PIPE, timeout=HANG)
        self.assertEqual((proc.returncode, proc.stderr), (0, b""))
        with open(path, "rb") as f:
            return f.read()

    def prompt_end(self, k):
        """Bytes written up to the end of the k-th prompt."""
        pos = -1
        for _ in range(k):
            pos = self.full.index(PROMPT, pos + 1)
        return pos + len(PROMPT)

    def interrupted_at_prompt(self, k):
        path = os.path.join(self.dir, "cut.txt")
        with open(path, "wb") as out:
            proc = subprocess.Popen([ZANVER, "-p", "-j", self.input],
                                    stdin=subprocess.PIPE, stdout=out,
                                    stderr=subprocess.PIPE)
        try:
            proc.stdin.write(b"x" * (k - 1))
            proc.stdin.flush()
            deadline = time.monotonic() + HANG
            # Blocked on a key, and past the keys given: the pager reads
            # one byte per prompt, so the pipe is empty at the k-th.
            while not waiting_for_key(proc.pid, proc.stdin.fileno()):
                self.assertLess(time.monotonic(), deadline, "no wait")
                time.sleep(0.005)
            proc.send_signal(signal.SIGINT)
            err = proc.stderr.read()
            proc.wait(timeout=HANG)
        finally:
            if proc.poll() is None:
                proc.kill()
                proc.wait()
            proc.stdin.close()
            proc.stderr.close()
        self.assertEqual((proc.returncode, err), (1, b""))
        with open(path, "rb") as f:
            return f.read()

    def test_interrupt_leaves_everything_up_to_the_prompt(self):
        # k-th prompt: from less than one block written to several times
        # what the stream holds before it writes.
        for k in [1, 2, 7, 48, 49, 50, 100, 151]:
            with self.subTest(prompt=k):
                n = self.prompt_end(k)
                got = self.interrupted_at_prompt(k)
                self.assertEqual(len(got), n)
                self.assertEqual(got, self.full[:n])


if __name__ == "__main__":
    ZANVER = os.path.abspath(sys.argv.pop(1))
    unittest.main()
