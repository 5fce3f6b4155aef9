"""The pager with keys from a redirected standard input: 80 cells to a
line, a prompt at every 23rd counted line end, Esc to quit. The prompt
goes to standard output even when that is not a screen."""

from common import PROMPT, numbered_lines

CRLF = b"\r\n"


def out(data):
    return data.replace(b"\n", CRLF)


# 23 lines stand above the prompt; the 23rd line end comes after the key.
FIRST_PAGE = out(numbered_lines(1, 22)) + b"L23"

# Lines of 1-cell bytes: 22 short lines, then a long one. With 80 cells the
# LF ends the line (one count, at the LF); with 81 the 81st byte starts a
# new line and is the 23rd count.
LINE_80 = b"x" * 80
LINE_81 = b"x" * 81

# Invalid BIG5 pairs (A4 20) are written unchanged by -j and take 2 cells.
PAIR = b"\xa4\x20"


def paged(name, data, stdin, want, exit_code=0, args=("-p",)):
    return {"name": name, "args": list(args) + ["in.txt"],
            "files": {"in.txt": data}, "stdin": stdin, "stdout": want,
            "stderr": b"", "exit": exit_code}


CASES = [
    paged("key-continues", numbered_lines(1, 30), b"x",
          FIRST_PAGE + PROMPT + CRLF + CRLF + out(numbered_lines(24, 30))),
    paged("esc-quits", numbered_lines(1, 30), b"\x1b",
          FIRST_PAGE + PROMPT + CRLF, 4),
    # An exhausted input gives key 0: the output goes on.
    paged("empty-input-goes-on", numbered_lines(1, 30), b"",
          FIRST_PAGE + PROMPT + CRLF + CRLF + out(numbered_lines(24, 30))),
    paged("second-prompt-at-46", numbered_lines(1, 50), b"ab",
          FIRST_PAGE + PROMPT + CRLF + CRLF + out(numbered_lines(24, 45))
          + b"L46" + PROMPT + CRLF + CRLF + out(numbered_lines(47, 50))),
    paged("esc-at-second-prompt", numbered_lines(1, 50), b"\r\x1b",
          FIRST_PAGE + PROMPT + CRLF + CRLF + out(numbered_lines(24, 45))
          + b"L46" + PROMPT + CRLF, 4),
    paged("exactly-22-lines-no-prompt", numbered_lines(1, 22), b"\x1b",
          out(numbered_lines(1, 22))),
    paged("23rd-line-end-is-last-byte", numbered_lines(1, 23), b"\x1b",
          FIRST_PAGE + PROMPT + CRLF, 4),
    paged("80-cells-and-lf-count-once",
          numbered_lines(1, 22) + LINE_80 + b"\nmore\n", b"k",
          out(numbered_lines(1, 22)) + LINE_80 + PROMPT + CRLF + CRLF
          + b"more\r\n"),
    paged("81st-cell-starts-a-line",
          numbered_lines(1, 22) + LINE_81 + b"\n", b"k",
          out(numbered_lines(1, 22)) + LINE_80 + PROMPT + CRLF + b"x\r\n"),
    paged("40-pairs-fill-a-line",
          numbered_lines(1, 22) + PAIR * 40 + b"\nz\n", b"k",
          out(numbered_lines(1, 22)) + PAIR * 40 + PROMPT + CRLF + CRLF
          + b"z\r\n", args=("-p", "-j")),
    # One cell, then 40 pairs: the 40th pair would take cells 80 and 81.
    paged("pair-across-the-edge",
          numbered_lines(1, 22) + b"A" + PAIR * 40 + b"\n", b"k",
          out(numbered_lines(1, 22)) + b"A" + PAIR * 39 + PROMPT + CRLF
          + PAIR + CRLF, args=("-p", "-j")),
    # A half-width katakana is written as a full-width one and takes 2
    # cells, with its voiced mark as one unit: after one cell, the 40th
    # would take cells 80 and 81.
    paged("kana-across-the-edge",
          numbered_lines(1, 22) + b"A" + b"\xb1" * 40 + b"\n", b"k",
          out(numbered_lines(1, 22)) + b"A" + b"\xc7\x7c" * 39 + PROMPT
          + CRLF + b"\xc7\x7c" + CRLF, args=("-p", "-b")),
    paged("voiced-kana-across-the-edge",
          numbered_lines(1, 22) + b"A" + b"\xb6\xde" * 40 + b"\n", b"k",
          out(numbered_lines(1, 22)) + b"A" + b"\xc7\xa8" * 39 + PROMPT
          + CRLF + b"\xc7\xa8" + CRLF, args=("-p", "-b")),
    # An LF that is the trail byte of an invalid pair is not a line end.
    paged("lf-as-trail-byte-not-counted",
          numbered_lines(1, 22) + b"\xa4\n" + b"L23\nL24\n", b"\x1b",
          out(numbered_lines(1, 22)) + b"\xa4\r\nL23" + PROMPT + CRLF, 4,
          args=("-p", "-j")),
    # Without -p, or with an output file, nothing pauses.
    paged("no-pager-without-p", numbered_lines(1, 60), b"\x1b",
          out(numbered_lines(1, 60)), args=()),
    {"name": "no-pager-with-output-file", "args": ["-p", "-y", "in.txt",
                                                   "o.txt"],
     "files": {"in.txt": numbered_lines(1, 60)}, "stdin": b"\x1b",
     "stdout": b"", "stderr": b"",
     "expect_files": {"o.txt": out(numbered_lines(1, 60))}},
    # Esc ends the run with the output file (here: none) closed; what the
    # detection saw does not matter.
    paged("pager-with-conversion", numbered_lines(1, 22) + b"\xa4\x40\n",
          b"\x1b", out(numbered_lines(1, 22)) + b"\x88\xea" + PROMPT + CRLF,
          4, args=("-p", "-j")),
]
