"""What the pytest end-to-end tests share: where the program under test is,
and running it on files in a fresh folder.

The program is named by the environment variable ZANVER (CTest sets it to
the built binary); a run without it uses build/zanver. ZANVER_COMMAND, when
set, is the whole command that starts it, split as a shell would (e.g.
"wine build-win/zanver.exe"), and ZANVER_HOST the conventions it follows
(posix or windows) for the cases of test_cases.py.
"""

import os
import shlex
import subprocess

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))


def pytest_addoption(parser):
    parser.addoption("--topic", action="append", default=[],
                     help="a topic of tests/e2e/cases to run (default: all)")


def program_path():
    return os.environ.get("ZANVER") or os.path.join(ROOT, "build", "zanver")


@pytest.fixture(scope="session")
def zanver():
    path = program_path()
    if not os.access(path, os.X_OK):
        pytest.fail("no zanver program at %s (set ZANVER)" % path)
    return path


@pytest.fixture(scope="session")
def zanver_command():
    """The words that start the program under test."""
    import harness
    if os.environ.get("ZANVER_COMMAND"):
        return harness.absolute_command(
            shlex.split(os.environ["ZANVER_COMMAND"]))
    path = program_path()
    if not os.access(path, os.X_OK):
        pytest.fail("no zanver program at %s (set ZANVER)" % path)
    return [os.path.abspath(path)]


def run_zanver(program, args, cwd, stdin=b"", env=None, timeout=60):
    """Runs the program with args in cwd; standard input is the bytes given.
    Returns the CompletedProcess with stdout and stderr as bytes."""
    return subprocess.run([program] + list(args), cwd=cwd, input=stdin,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          env=env, timeout=timeout, check=False)


def pytest_sessionfinish(session, exitstatus):
    # pytest ends with 5 when nothing was collected: say so plainly, as a
    # test run that ran nothing is a broken one.
    if exitstatus == 5:
        print("\nno tests collected from %s: a misspelt --topic, or a file "
              "without tests" % " ".join(session.config.args))
