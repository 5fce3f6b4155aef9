"""--help: every option and the exit codes, on standard output, exit 0.
(The cases in cases/args.py check that it opens no file, and --version.)"""

import os
import re
import sys

from conftest import HERE, run_zanver

sys.path.insert(0, os.path.join(HERE, "cases"))
from common import VERSION_LINE  # noqa: E402

OPTIONS = ["-a", "-aj", "-ab", "-j", "-b", "-wj", "-wb", "-w", "-u", "-s",
           "-p", "-y", "-v", "-h", "-?", "--help", "--version"]


def test_help_lists_every_option_and_exit_code(zanver, tmp_path):
    r = run_zanver(zanver, ["--help"], cwd=tmp_path)
    assert (r.returncode, r.stderr) == (0, b"")
    assert r.stdout.startswith(VERSION_LINE)
    assert b"\n" not in r.stdout.replace(b"\r\n", b"")  # CR LF line ends
    text = r.stdout.decode("ascii")
    # Each option at the start of its line, with what it does after it.
    listed = re.findall(r"^  (-\S+?)(?:,| {2,})", text, re.M)
    listed += re.findall(r"^  -h, (-\?) ", text, re.M)
    assert sorted(listed) == sorted(OPTIONS)
    codes = re.findall(r"^  ([0-9])  \S", text.split("Exit codes:")[1], re.M)
    assert codes == ["0", "1", "2", "3", "4"]
    # The same help whatever the case, wherever it stands.
    again = run_zanver(zanver, ["in.txt", "--HELP", "-j"], cwd=tmp_path)
    assert (again.returncode, again.stdout) == (0, r.stdout)
