"""The pager stopped inside a script and continued by the shell's `fg`.

An interactive bash on a pseudo-terminal runs a script that runs
`zanver -p`; the whole job (the script's shell and zanver) is stopped at
the pager's prompt. The script's shell stops first, so the interactive
shell takes the terminal back while zanver is still in its stop handler.
One `fg` must then continue the pager: raw again, the prompt waiting, Esc
ends it with exit code 4. Continued with `bg` instead, it stops again at
its next change of the terminal, until `fg`.
"""

import os
import signal
import termios
import time

import pexpect
import pytest

LONG = b"".join(b"line %02d\n" % i for i in range(1, 61))
PROMPT = b"Press any key to continue .... [Esc]:Quit "
SHELL_PROMPT = "zanver-test$ "
RUNS = 20


def children(pid):
    try:
        with open("/proc/%d/task/%d/children" % (pid, pid)) as f:
            return [int(p) for p in f.read().split()]
    except OSError:
        return []


def state(pid):
    with open("/proc/%d/stat" % pid) as f:
        return f.read().rsplit(")", 1)[1].split()[0]


def wait_for(what, check, timeout=10.0):
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        got = check()
        if got:
            return got
        time.sleep(0.01)
    pytest.fail("timed out waiting for " + what)


def raw(fd):
    return not termios.tcgetattr(fd)[3] & termios.ICANON


def zanver_pid(shell_pid):
    """The zanver process: a child of the script's shell."""
    for script in children(shell_pid):
        for pid in children(script):
            try:
                with open("/proc/%d/comm" % pid) as f:
                    if f.read().strip() == "zanver":
                        return pid
            except OSError:
                pass
    return None


@pytest.fixture
def shell(tmp_path, zanver):
    (tmp_path / "long.txt").write_bytes(LONG)
    env = dict(os.environ, PS1=SHELL_PROMPT, PATH=os.path.dirname(zanver)
               + os.pathsep + os.environ.get("PATH", ""), TERM="dumb")
    child = pexpect.spawn("bash", ["--norc", "--noprofile", "--noediting", "-i"],
                          cwd=str(tmp_path), env=env, timeout=10)
    child.expect_exact(SHELL_PROMPT)
    yield child, tmp_path
    child.close(force=True)


def start_script(child, folder):
    rc = folder / "rc.txt"
    if rc.exists():
        rc.unlink()
    child.sendline('bash -c "zanver -p long.txt; echo rc=\\$? > rc.txt"')
    child.expect_exact(PROMPT)
    pid = wait_for("zanver", lambda: zanver_pid(child.pid))
    wait_for("the raw key read", lambda: raw(child.child_fd))
    return pid, rc


def stop_job(child, pid):
    os.killpg(os.getpgid(pid), signal.SIGTSTP)
    child.expect_exact(SHELL_PROMPT)
    wait_for("the stop", lambda: state(pid) == "T")
    wait_for("the terminal put back", lambda: not raw(child.child_fd))


def quit_pager(child, rc):
    wait_for("the raw key read again", lambda: raw(child.child_fd))
    child.send("\x1b")
    child.expect_exact(SHELL_PROMPT)
    wait_for("rc.txt", lambda: rc.exists() and rc.read_text().strip())
    assert rc.read_text() == "rc=4\n"


def test_stopped_script_continues_with_one_fg(shell):
    child, folder = shell
    for _ in range(RUNS):
        pid, rc = start_script(child, folder)
        stop_job(child, pid)
        child.sendline("fg")
        quit_pager(child, rc)


def test_continued_in_background_stops_again(shell):
    child, folder = shell
    pid, rc = start_script(child, folder)
    stop_job(child, pid)
    child.sendline("bg")
    child.expect_exact(SHELL_PROMPT)
    # Making the terminal raw again from the background stops it.
    wait_for("the stop in the background", lambda: state(pid) == "T")
    assert not raw(child.child_fd)
    child.sendline("fg")
    quit_pager(child, rc)
