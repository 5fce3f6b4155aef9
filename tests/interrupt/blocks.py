#!/usr/bin/env python3
"""What an interrupted run leaves in its output file: exactly the complete
1024-byte blocks that a buffer of one block would have passed on by then,
whatever the stream really holds.

    blocks.py ZANVER

The run is stopped at a point where its output is known: with -p and
standard output sent to a file, the pager writes its prompt there and waits
for a key on standard input, which is a pipe this test holds. Given k - 1
keys, the run waits at the k-th prompt; then it gets SIGINT. With n the
bytes written up to the end of that prompt (read from a run that got every
key), a one-block buffer has passed on (n - 1) // 1024 blocks: the block
that ends with the last byte stays held until the next byte comes.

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

    def edge_prompts(self):
        """The first prompts that end exactly at the end of a block, and
        one byte into the next."""
        found = {}
        for k in range(1, self.full.count(PROMPT) + 1):
            found.setdefault(self.prompt_end(k) % 1024, k)
            if 0 in found and 1 in found:
                break
        self.assertIn(0, found, "no prompt ends at a block's end")
        return [found[0]] + ([found[1]] if 1 in found else [])

    def test_interrupt_leaves_the_blocks_of_a_one_block_buffer(self):
        # k-th prompt: from less than one block written to several times
        # what the stream holds before it writes, and the edges of a block.
        for k in [1, 2, 7, 48, 49, 50, 100, 151] + self.edge_prompts():
            with self.subTest(prompt=k):
                n = self.prompt_end(k)
                want = (n - 1) // 1024 * 1024
                got = self.interrupted_at_prompt(k)
                self.assertEqual(len(got), want, "after %d bytes" % n)
                self.assertEqual(got, self.full[:want])


if __name__ == "__main__":
    ZANVER = os.path.abspath(sys.argv.pop(1))
    unittest.main()
