"""When the usage text is written, and nothing else."""

from common import USAGE

CASES = [
    {"name": "no-arguments", "args": [], "stdout": USAGE, "stderr": b""},
    {"name": "only-options", "args": ["-j", "-p", "-y", "-u", "-s", "--x"],
     "stdout": USAGE, "stderr": b""},
    {"name": "only-lone-prefixes", "args": ["-", "/"], "stdout": USAGE,
     "stderr": b""},
    # No key is read and no file is made, even with a paging option.
    {"name": "no-input-with-pager", "args": ["-p"], "stdin": b"\x1b",
     "stdout": USAGE, "stderr": b""},
]
