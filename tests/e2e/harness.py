"""Runs the end-to-end cases (tests/e2e/cases/<topic>.py) against a zanver
command and compares, byte for byte, what it writes to standard output, to
the error stream and to files, and its exit code.

test_cases.py runs them under pytest; tests/windows/compare_hosts.py runs
the same cases against zanver.exe under wine. A command is a list of words,
e.g. ["build/zanver"] or ["wine", "build-win/zanver.exe"]. Each case runs in
a fresh temporary folder, which is its working directory, so file names in
messages appear as typed.

A case is a dict (see cases/common.py for the fields). Plain cases run the
program once with a piped standard input; cases with "steps" run it on a
pseudo-terminal (POSIX hosts only) or on pipes and talk to it like a person
would, reading its output through pexpect.
"""

import importlib.util
import io
import os
import shutil
import subprocess
import sys
import tempfile
import threading
import time

HERE = os.path.dirname(os.path.abspath(__file__))
TIMEOUT = 20.0  # seconds for anything the program should do at once


def load_topic(topic):
    path = os.path.join(HERE, "cases", topic + ".py")
    mod_spec = importlib.util.spec_from_file_location("cases_" + topic, path)
    module = importlib.util.module_from_spec(mod_spec)
    sys.path.insert(0, os.path.join(HERE, "cases"))
    try:
        mod_spec.loader.exec_module(module)
    finally:
        sys.path.pop(0)
    return module.CASES


def all_topics():
    names = []
    for f in sorted(os.listdir(os.path.join(HERE, "cases"))):
        if f.endswith(".py") and f != "common.py" and not f.startswith("_"):
            names.append(f[:-3])
    return names


def subst(value, folder):
    """Puts the case folder in for {dir} in a str or bytes value."""
    if isinstance(value, bytes):
        return value.replace(b"{dir}", os.fsencode(folder))
    return value.replace("{dir}", folder)


def set_up(case, folder):
    for d in case.get("dirs", []):
        os.makedirs(os.path.join(folder, d), exist_ok=True)
    for name, data in case.get("files", {}).items():
        path = os.path.join(folder, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
    for kind, target, name in case.get("links", []):
        path = os.path.join(folder, name)
        if kind == "symlink":
            os.symlink(target, path)
        else:
            os.link(os.path.join(folder, target), path)
    for name, mode in case.get("modes", {}).items():
        os.chmod(os.path.join(folder, name), mode)
    for name in case.get("fifos", {}):
        os.mkfifo(os.path.join(folder, name))


def start_fifo_writers(case, folder):
    """A thread for each FIFO of the case that writes its bytes once a
    reader has opened it."""
    def write(path, data):
        with open(path, "wb") as f:
            f.write(data)

    writers = []
    for name, data in case.get("fifos", {}).items():
        path = os.path.join(folder, name)
        t = threading.Thread(target=write, args=(path, data), daemon=True)
        t.start()
        writers.append((path, t))
    return writers


def stop_fifo_writers(writers):
    # A writer still waiting for a reader is let go by one that reads nothing.
    for path, t in writers:
        if t.is_alive():
            try:
                os.close(os.open(path, os.O_RDONLY | os.O_NONBLOCK))
            except OSError:
                pass
        t.join(TIMEOUT)


def show(data, limit=400):
    text = repr(data)
    return text if len(text) <= limit else text[:limit] + "..."


def compare(what, got, want, failures):
    if want is not None and got != want:
        # Point at the first difference; whole outputs can be long.
        at = next((i for i, (a, b) in enumerate(zip(got, want)) if a != b),
                  min(len(got), len(want)))
        failures.append(
            "%s differs at byte %d (got %d bytes, want %d)\n  got:  %s\n"
            "  want: %s" % (what, at, len(got), len(want),
                            show(got[max(0, at - 40):at + 80]),
                            show(want[max(0, at - 40):at + 80])))


def check_files(case, folder, failures):
    for name, want in case.get("expect_files", {}).items():
        path = os.path.join(folder, name)
        if want is None:
            if os.path.lexists(path):
                failures.append("%s should not exist" % name)
            continue
        try:
            with open(path, "rb") as f:
                got = f.read()
        except OSError as e:
            failures.append("%s can't be read: %s" % (name, e))
            continue
        compare("file " + name, got, subst(want, folder), failures)


def exit_status(returncode):
    if returncode < 0:
        return "killed by signal %d" % -returncode
    return "exit code %d" % returncode


def run_plain(case, command, folder):
    failures = []
    argv = command + [subst(a, folder) for a in case.get("args", [])]
    stdout_to = case.get("stdout_to")
    out_file = (open(os.path.join(folder, stdout_to),
                     "ab" if case.get("stdout_append") else "wb")
                if stdout_to else None)
    closed = case.get("closed", [])

    def close_fds():
        for fd in closed:
            os.close(fd)

    writers = start_fifo_writers(case, folder)
    try:
        proc = subprocess.run(
            argv, cwd=folder, input=case.get("stdin", b""),
            stdout=out_file if out_file else subprocess.PIPE,
            stderr=subprocess.PIPE, timeout=TIMEOUT,
            preexec_fn=close_fds if closed else None)
    except subprocess.TimeoutExpired:
        return ["no end within %g s" % TIMEOUT]
    finally:
        stop_fifo_writers(writers)
        if out_file:
            out_file.close()
    if not stdout_to:
        compare("stdout", proc.stdout, subst_opt(case.get("stdout"), folder),
                failures)
    compare("stderr", proc.stderr, subst_opt(case.get("stderr"), folder),
            failures)
    want_exit = case.get("exit", 0)
    if proc.returncode != want_exit:
        failures.append("%s, want exit code %d" %
                        (exit_status(proc.returncode), want_exit))
    check_files(case, folder, failures)
    return failures


def subst_opt(value, folder):
    return None if value is None else subst(value, folder)


# --- Cases that drive a running program -------------------------------------

def default_signals():
    """In the child: signals as a terminal session has them. A runner
    started in the background inherits SIGINT ignored, and the program
    keeps an ignored SIGINT ignored."""
    import signal
    for sig in (signal.SIGINT, signal.SIGQUIT, signal.SIGTERM, signal.SIGHUP):
        signal.signal(sig, signal.SIG_DFL)


# With "job_control": the session leader on the terminal, as a shell with
# job control: it runs the program in a process group of its own, in the
# foreground, tells its process id on the descriptor named first, and ends
# as the program ended.
JOB_LEADER = r"""
import os, signal, sys
report, argv = int(sys.argv[1]), sys.argv[2:]
os.set_inheritable(report, False)
go_r, go_w = os.pipe()
pid = os.fork()
if pid == 0:
    os.setpgid(0, 0)
    os.read(go_r, 1)
    os.execvp(argv[0], argv)
os.setpgid(pid, pid)
signal.signal(signal.SIGTTOU, signal.SIG_IGN)
os.tcsetpgrp(0, pid)
os.write(report, b"%d" % pid)
os.close(report)
os.write(go_w, b"g")
_, status = os.waitpid(pid, 0)
if os.WIFSIGNALED(status):
    signal.signal(os.WTERMSIG(status), signal.SIG_DFL)
    os.kill(os.getpid(), os.WTERMSIG(status))
sys.exit(os.WEXITSTATUS(status))
"""


class Session:
    """A running zanver and the pipes or the terminal it talks through; what
    it writes is read through pexpect."""

    def __init__(self, case, command, folder):
        import termios  # POSIX only; imported here so Windows hosts load us
        from pexpect import fdpexpect
        self.termios = termios
        self.case = case
        self.log = io.BytesIO()  # everything the program showed
        argv = command + [subst(a, folder) for a in case.get("args", [])]
        self.on_pty = case.get("terminal", True)
        if self.on_pty:
            import fcntl
            import pty
            self.master, slave = pty.openpty()
            attrs = termios.tcgetattr(slave)
            # Show what the program writes as it writes it: no LF -> CR LF.
            attrs[1] &= ~termios.ONLCR
            termios.tcsetattr(slave, termios.TCSANOW, attrs)
            self.initial_attrs = termios.tcgetattr(self.master)

            def take_terminal():
                import resource
                default_signals()
                # Signals that dump core end the program in some cases.
                resource.setrlimit(resource.RLIMIT_CORE, (0, 0))
                fcntl.ioctl(0, termios.TIOCSCTTY, 0)

            pass_fds = ()
            if case.get("job_control"):
                pid_r, pid_w = os.pipe()
                argv = [sys.executable, "-c", JOB_LEADER, str(pid_w)] + argv
                pass_fds = (pid_w,)
            self.proc = subprocess.Popen(
                argv, cwd=folder, stdin=slave, stdout=slave, stderr=slave,
                start_new_session=True, preexec_fn=take_terminal,
                pass_fds=pass_fds)
            os.close(slave)
            read_fd = self.master
            self.pid = self.proc.pid
            if pass_fds:
                os.close(pid_w)
                with os.fdopen(pid_r, "rb") as f:
                    self.pid = int(f.read())
        else:
            # Keys through a pipe that stays open; output through a pipe.
            self.proc = subprocess.Popen(
                argv, cwd=folder, stdin=subprocess.PIPE,
                stdout=subprocess.PIPE, stderr=subprocess.STDOUT,
                preexec_fn=default_signals)
            read_fd = self.proc.stdout.fileno()
            self.pid = self.proc.pid
        self.child = fdpexpect.fdspawn(read_fd, timeout=TIMEOUT,
                                       logfile=None)
        self.child.logfile_read = self.log

    @property
    def output(self):
        return self.log.getvalue()

    def expect(self, pattern):
        import pexpect
        try:
            self.child.expect_exact(pattern, timeout=TIMEOUT)
            return None
        except (pexpect.TIMEOUT, pexpect.EOF) as e:
            why = "the output ended" if isinstance(e, pexpect.EOF) \
                else "no match within %g s" % TIMEOUT
            return "never saw %s (%s); output so far: %s" % (
                show(pattern), why, show(self.child.buffer))

    def expect_bytes(self, count):
        import pexpect
        deadline = time.monotonic() + TIMEOUT
        while len(self.output) < count:
            left = deadline - time.monotonic()
            try:
                if left <= 0:
                    raise pexpect.TIMEOUT("")
                self.child.buffer += self.child.read_nonblocking(4096, left)
            except (pexpect.TIMEOUT, pexpect.EOF):
                return "saw %d bytes, waited for %d" % (len(self.output), count)
        return None

    def wait_raw(self):
        """Waits until the key read has put the terminal in raw mode."""
        t = self.termios
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            lflag = t.tcgetattr(self.master)[3]
            if not lflag & (t.ICANON | t.ECHO):
                return None
            if self.proc.poll() is not None:
                return "the program ended before it read a key"
            time.sleep(0.005)
        return "the terminal never went raw"

    def wait_stopped(self):
        """Waits until the program is stopped (Linux: /proc)."""
        deadline = time.monotonic() + TIMEOUT
        while time.monotonic() < deadline:
            with open("/proc/%d/stat" % self.pid) as f:
                if f.read().rsplit(")", 1)[1].split()[0] == "T":
                    return None
            time.sleep(0.005)
        return "the program never stopped"

    def send(self, data):
        if self.on_pty:
            os.write(self.master, data)
        else:
            self.proc.stdin.write(data)
            self.proc.stdin.flush()

    def finish(self, want_exit):
        """Reads to the end of the output, then waits for the program."""
        import pexpect
        failures = []
        deadline = time.monotonic() + TIMEOUT
        try:
            self.child.expect(pexpect.EOF, timeout=TIMEOUT)
        except pexpect.TIMEOUT:
            pass
        try:
            code = self.proc.wait(timeout=max(0.1, deadline - time.monotonic()))
        except subprocess.TimeoutExpired:
            self.proc.kill()
            self.proc.wait()
            return ["no end within %g s; output: %s" % (
                TIMEOUT, show(self.child.buffer))]
        if code != want_exit:
            failures.append("%s, want %s" % (exit_status(code),
                                             exit_status(want_exit)))
        return failures

    def terminal_as_found(self):
        now = self.termios.tcgetattr(self.master)
        if now != self.initial_attrs:
            return "terminal settings changed: was %s, now %s" % (
                self.initial_attrs[:4], now[:4])
        return None

    def close(self):
        if self.proc.poll() is None:
            if self.pid != self.proc.pid:  # the program under a leader
                try:
                    os.kill(self.pid, 9)
                except OSError:
                    pass
            self.proc.kill()
            self.proc.wait()
        if self.on_pty:
            self.child.close()  # the terminal's master side
        else:
            for f in (self.proc.stdin, self.proc.stdout):
                try:
                    f.close()
                except OSError:
                    pass


def run_steps(case, command, folder):
    session = Session(case, command, folder)
    failures = []
    try:
        for step in case["steps"]:
            op = step[0]
            problem = None
            if op == "expect":
                problem = session.expect(subst(step[1], folder))
            elif op == "expect_bytes":
                problem = session.expect_bytes(step[1])
            elif op == "wait_raw":
                problem = session.wait_raw()
            elif op == "send":
                problem = session.wait_raw() if session.on_pty else None
                if problem is None:
                    session.send(step[1])
            elif op == "signal":
                os.kill(session.pid, step[1])
            elif op == "wait_stopped":
                problem = session.wait_stopped()
            elif op == "exit":
                failures += session.finish(step[1])
            elif op == "terminal_as_found":
                problem = session.terminal_as_found()
            else:
                raise ValueError("unknown step %r" % (op,))
            if problem:
                failures.append("step %r: %s" % (step[:1] + tuple(
                    show(s, 60) for s in step[1:]), problem))
                break
        if not failures and "screen" in case:
            compare("output", session.output, subst(case["screen"], folder),
                    failures)
        check_files(case, folder, failures)
    finally:
        session.close()
    return failures


def run_case(case, command):
    folder = tempfile.mkdtemp(prefix="zanver-e2e-")
    try:
        set_up(case, folder)
        if "steps" in case:
            return run_steps(case, command, folder)
        return run_plain(case, command, folder)
    finally:
        # A case may leave a folder without permissions behind.
        for root, dirs, _ in os.walk(folder):
            for d in dirs:
                os.chmod(os.path.join(root, d), 0o755)
        shutil.rmtree(folder, ignore_errors=True)


def applies(case, host):
    wanted = case.get("host")
    if wanted is None:
        return True
    if wanted == "linux":
        return host == "posix" and sys.platform.startswith("linux")
    return wanted == host


def host_of_command():
    """The host conventions a program follows where none is named."""
    return "windows" if os.name == "nt" else "posix"


def absolute_command(words):
    """Cases run in folders of their own: the program's files named
    absolutely."""
    return [os.path.abspath(w) if os.sep in w and os.path.exists(w) else w
            for w in words]
