"""What the pytest end-to-end tests share: where the program under test is,
and running it on files in a fresh folder.

The program is named by the environment variable ZANVER (CTest sets it to
the built binary); a run without it uses build/zanver.
"""

import os
import subprocess

import pytest

HERE = os.path.dirname(os.path.abspath(__file__))
ROOT = os.path.normpath(os.path.join(HERE, "..", ".."))


def program_path():
    return os.environ.get("ZANVER") or os.path.join(ROOT, "build", "zanver")


@pytest.fixture(scope="session")
def zanver():
    path = program_path()
    if not os.access(path, os.X_OK):
        pytest.fail("no zanver program at %s (set ZANVER)" % path)
    return path


def run_zanver(program, args, cwd, stdin=b"", env=None, timeout=60):
    """Runs the program with args in cwd; standard input is the bytes given.
    Returns the CompletedProcess with stdout and stderr as bytes."""
    return subprocess.run([program] + list(args), cwd=cwd, input=stdin,
                          stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                          env=env, timeout=timeout, check=False)
