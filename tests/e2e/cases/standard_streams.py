"""Standard input, output or error closed when the program starts: each is
taken by the null device before any file is opened, so the input file
never stands in for one of them. A closed standard input reads as an
exhausted one; writes to a closed standard output or error still fail."""

from common import IN_BIG5, NO, PROMPT, TO_SJIS, numbered_lines, question

CRLF = b"\r\n"


def paged(last):
    """numbered_lines(1, last) as the pager shows it when every key is 0:
    the 23rd line end of each page comes after the prompt and its LF."""
    return b"".join(b"L%02d" % i + (PROMPT + CRLF if i % 23 == 0 else b"")
                    + CRLF for i in range(1, last + 1))


# More than the 64 KiB the input is read by at a time: with the input file
# as standard input, a prompt after the first read would take a byte of
# the text as its key.
LONG_TEXT = numbered_lines(1, 12000)


# Starts with the key that would answer yes if the input were read as keys;
# read one byte late, it would then be taken for BIG5 and converted.
Y_FIRST = b"y" + IN_BIG5


def closed(name, fds, args, files, want_exit=0, stdout=b"", stderr=b"",
           expect_files=None, stdin=b""):
    return {"name": name, "host": "posix", "closed": fds, "args": args,
            "files": files, "stdin": stdin, "stdout": stdout,
            "stderr": stderr,
            "exit": want_exit, "expect_files": expect_files or {}}


CASES = [
    # The question counts as no: nothing is read from the input file.
    closed("stdin-closed-question-is-no", [0], ["in.txt", "o.txt"],
           {"in.txt": Y_FIRST, "o.txt": b"old"}, 2,
           stderr=question("o.txt") + NO,
           expect_files={"o.txt": b"old", "in.txt": Y_FIRST}),
    # Every prompt goes on, and no byte of the text is lost to it.
    closed("stdin-closed-pager-goes-on", [0], ["-p", "in.txt"],
           {"in.txt": LONG_TEXT}, stdout=paged(12000)),
    # A closed standard output still can't be written.
    closed("stdout-closed-usage", [1], ["-h"], {}, 3,
           stderr=b"can't write standard output\r\n"),
    closed("stdout-closed-conversion", [1], ["in.txt"], {"in.txt": IN_BIG5},
           3, stderr=b"can't write standard output\r\n"),
    # With all three closed the named output is still written right, and
    # the messages go nowhere.
    closed("all-closed-output-file", [0, 1, 2], ["in.txt", "o.txt"],
           {"in.txt": IN_BIG5},
           expect_files={"o.txt": TO_SJIS["big5"], "in.txt": IN_BIG5}),
    closed("stderr-closed-question-is-asked", [2], ["in.txt", "o.txt"],
           {"in.txt": IN_BIG5, "o.txt": b"old"}, 0,
           expect_files={"o.txt": TO_SJIS["big5"]}, stdin=b"y"),
    closed("stdin-and-stderr-closed", [0, 2], ["in.txt", "o.txt"],
           {"in.txt": IN_BIG5, "o.txt": b"old"}, 2,
           expect_files={"o.txt": b"old", "in.txt": IN_BIG5}),
]
