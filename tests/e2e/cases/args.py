"""Option words, prefixes and file arguments."""

from common import (COPY, IN_BIG5, IN_SJIS, OK, TO_BIG5, TO_SJIS, USAGE,
                    VERSION_LINE, cant_find)

# Default mode (-a) converts SJIS input to BIG5; -aj leaves it as it is.
# So an SJIS input shows whether a word selected -aj or changed nothing.
AJ_SPELLINGS = [
    {"name": "aj-" + word.replace("/", "slash-").replace("-", ""),
     "args": [word, "s.txt"], "files": {"s.txt": IN_SJIS},
     "stdout": COPY["sjis"], "stderr": b""}
    for word in ["-AJ", "/aj", "-aJ", "/Aj", "-aj"]
]

# Words that match no entry are options that do nothing: the mode stays -a,
# and they are not taken for the input or the output file.
IGNORED_WORDS = [
    {"name": "ignored-" + label, "args": [word, "s.txt", word, "o.txt", word],
     "files": {"s.txt": IN_SJIS}, "stdout": b"", "stderr": OK,
     "expect_files": {"o.txt": TO_BIG5["sjis"]}}
    for label, word in [("ajx", "-ajx"), ("double-dash", "--a"),
                        ("dash", "-"), ("slash", "/"), ("dash-x", "-x"),
                        ("dash-path", "-/tmp/x")]
]

CASES = AJ_SPELLINGS + IGNORED_WORDS + [
    {"name": "default-mode-converts-sjis", "args": ["s.txt"],
     "files": {"s.txt": IN_SJIS}, "stdout": TO_BIG5["sjis"], "stderr": b""},
    {"name": "last-mode-wins", "args": ["-j", "b.txt", "-b"],
     "files": {"b.txt": IN_BIG5}, "stdout": TO_BIG5["big5"], "stderr": b""},
    {"name": "last-mode-wins-other-way", "args": ["/B", "b.txt", "/J"],
     "files": {"b.txt": IN_BIG5}, "stdout": TO_SJIS["big5"], "stderr": b""},
    {"name": "mode-a-after-ab", "args": ["-ab", "-A", "b.txt"],
     "files": {"b.txt": IN_BIG5}, "stdout": TO_SJIS["big5"], "stderr": b""},
    {"name": "third-file-ignored", "args": ["b.txt", "o.txt", "third.txt"],
     "files": {"b.txt": IN_BIG5}, "stdout": b"", "stderr": OK,
     "expect_files": {"o.txt": TO_SJIS["big5"], "third.txt": None}},
    {"name": "options-after-files", "args": ["b.txt", "o.txt", "-y", "-ab"],
     "files": {"b.txt": IN_BIG5, "o.txt": b"old"}, "stdout": b"",
     "stderr": b"", "expect_files": {"o.txt": COPY["big5"]}},
    {"name": "help-after-input-opens-nothing",
     "args": ["missing.txt", "o.txt", "-h"], "stdout": USAGE, "stderr": b"",
     "expect_files": {"o.txt": None}},
    {"name": "help-question-mark-slash", "args": ["/?", "missing.txt"],
     "stdout": USAGE, "stderr": b""},
    {"name": "help-upper-case", "args": ["b.txt", "-H"],
     "files": {"b.txt": IN_BIG5}, "stdout": USAGE, "stderr": b""},
    {"name": "help-slash-h", "args": ["/h"], "stdout": USAGE, "stderr": b""},
    # --help and --version (test_help.py reads the help itself): no file
    # named around them is opened, in either case, also with -y.
    {"name": "long-help-opens-nothing", "args": ["b.txt", "o.txt", "--help"],
     "files": {"b.txt": IN_BIG5}, "stdout": None, "stderr": b"",
     "expect_files": {"o.txt": None}},
    {"name": "long-version", "args": ["--version"], "stdout": VERSION_LINE,
     "stderr": b""},
    {"name": "long-version-opens-nothing",
     "args": ["-y", "--VERSION", "b.txt", "o.txt"], "files": {"b.txt": IN_BIG5},
     "stdout": VERSION_LINE, "stderr": b"", "expect_files": {"o.txt": None}},
    {"name": "usage-before-long-version", "args": ["-h", "--version"],
     "stdout": USAGE, "stderr": b""},
    # Only after "-": "/-help" is a path on POSIX, an unknown option where
    # "/" always starts one.
    {"name": "slash-dash-help-is-a-file", "host": "posix", "args": ["/-help"],
     "stdout": b"", "stderr": cant_find("/-help"), "exit": 1},
    {"name": "slash-dash-help-is-ignored", "host": "windows",
     "args": ["/-help"], "stdout": USAGE, "stderr": b""},
    {"name": "help-dash-question", "args": ["-?"], "stdout": USAGE,
     "stderr": b""},
    # On POSIX hosts a leading "/" starts an option only for a lone "/" or
    # an option word; anything else is a path.
    {"name": "absolute-paths-are-files", "host": "posix",
     "args": ["{dir}/b.txt", "{dir}/o.txt"], "files": {"b.txt": IN_BIG5},
     "stdout": b"", "stderr": OK,
     "expect_files": {"o.txt": TO_SJIS["big5"]}},
    {"name": "slash-word-with-path", "host": "posix",
     "args": ["/aj", "{dir}/s.txt"], "files": {"s.txt": IN_SJIS},
     "stdout": COPY["sjis"], "stderr": b""},
    {"name": "slash-non-word-is-a-file", "host": "posix",
     "args": ["/ajx"], "stdout": b"", "stderr": cant_find("/ajx"), "exit": 1},
    {"name": "slash-help-word-is-still-help", "host": "posix",
     "args": ["{dir}/b.txt", "/H"], "files": {"b.txt": IN_BIG5},
     "stdout": USAGE, "stderr": b""},
    # Where "/" always starts an option, an absolute path is ignored.
    {"name": "slash-always-option", "host": "windows",
     "args": ["/ajx", "/tmp/x"], "stdout": USAGE, "stderr": b""},
]
