"""What the cases share: the fixed texts as they reach a stream, the
sample inputs and small helpers.

Fields of a case (all but name optional):
  name          short id, unique in its topic
  args          arguments after the program; "{dir}" is the case folder
  files         {relative path: bytes} created before the run
  dirs          folders created before the run
  links         [("symlink", target, name) or ("hardlink", target, name)]
  modes         {relative path: permission bits} set before the run
  fifos         {relative path: bytes}: a FIFO made before the run, whose
                bytes are written to it once the program opens it (POSIX)
  stdin         bytes piped to standard input (default: none, at its end)
  stdout_to     a path standard output is sent to (stdout not compared);
                relative to the case folder
  stdout_append with stdout_to: append to the file, as ">>" does
  closed        descriptors (0, 1, 2) closed when the program starts
  stdout, stderr  the exact bytes expected (None: not compared)
  exit          the exit code expected (default 0)
  expect_files  {relative path: bytes, or None for "must not exist"}
  host          "posix", "linux" or "windows": run only there
  steps, terminal, screen   see console.py
"""

import os


def crlf(text):
    """A str of ASCII text as the program writes it: LF as CR LF."""
    return text.replace("\n", "\r\n").encode("ascii")


def project_version():
    """The version the program under test was built with, which the usage
    text's title line carries: ZANVER_VERSION (CTest sets it), else the
    file generated/VERSION of the build folder of the program ZANVER names
    (default build/zanver)."""
    if os.environ.get("ZANVER_VERSION"):
        return os.environ["ZANVER_VERSION"]
    root = os.path.join(os.path.dirname(os.path.abspath(__file__)),
                        "..", "..", "..")
    program = os.environ.get("ZANVER") or os.path.join(root, "build",
                                                        "zanver")
    path = os.path.join(os.path.dirname(os.path.abspath(program)),
                        "generated", "VERSION")
    try:
        with open(path, encoding="ascii") as f:
            return f.read().strip()
    except OSError:
        raise RuntimeError("the version of the program under test is not "
                           "known: set ZANVER_VERSION (no %s)" % path)


VERSION = project_version()

# The title line of the usage text, which --version prints alone.
VERSION_LINE = crlf(
    "ZANVER " + VERSION + ": BIG5 <-> Shift-JIS text converter. "
    "Copyright (C) 2026 the ZANVER authors.\n")

USAGE = VERSION_LINE + crlf(
    "usage: ZANVER [<-|/>option..] input_file [output_file]\n"
    "option:\n"
    "-a  : Analyse input file. If input file is BIG5 code, convert to\n"
    "      SJIS code. But if it's SJIS code, convert to BIG5 code.(default)\n"
    "-aj : Analyse input file. If input file is BIG5 code, convert to\n"
    "      SJIS code. Otherwise output original file.\n"
    "-ab : Analyse input file. If input file is SJIS code, convert to\n"
    "      BIG5 code, Otherwise output original file.\n"
    "-j  : Convert input file to SJIS code.\n"
    "-b  : Convert input file to BIG5 code.\n"
    "-p  : Pauses after each screenful of information.\n"
    "-y  : Assume yes on all queries.\n"
    "-u  : Use PC-98series user defined character.\n"
    "-s  : Substitute non-convertable characters with spaces.\n")

OK = b"Converted OK !!\r\n"
PROMPT = b"\r\nPress any key to continue .... [Esc]:Quit "


def cant_find(name):
    return b"can't find '" + name.encode() + b"'\r\n"


def cant_open(name):
    return b"can't open '" + name.encode() + b"'\r\n"


def cant_read(name):
    return b"can't read '" + name.encode() + b"'\r\n"


def cant_write(name):
    return b"can't write '" + name.encode() + b"'\r\n"


def question(name):
    return b"'" + name.encode() + b"' is exist. overwrite? (y/n) "


YES = b"y\r\n"
NO = b"n\r\n"

# Three inputs whose detection gives each kind, and on which the three
# converters all write something different. Only cells whose values are
# fixed facts of the two code pages are used:
#   BIG5 A4 40 (U+4E00) <-> SJIS 88 EA;
#   SJIS E0 86 (U+7155) -> BIG5 BA B3 (U+7199, the form BIG5 has);
#   SJIS 88 9F (U+4E9C) -> BIG5 A8 C8 (its traditional form U+4E9E);
#   BIG5 E0 43 (U+89DC) <-> SJIS E6 58; SJIS E0 43 (U+6F86) -> BIG5 BC E5.
# NONE: the character starts hold E0, 41 and E0, all undecisive; E0 leads
# in both codes, so the bytes after it are not examined.
IN_NONE = b"\xE0\x86\x41\xE0\x43"
# SJIS: 88 at position 0. As BIG5, 88 and 9F are single bytes.
IN_SJIS = b"\x88\x9F\xA4\x40"
# BIG5: A4 at position 0. As SJIS, A4 is a half-width katakana.
IN_BIG5 = b"\xA4\x40\x88\xEA"

# What each converter writes for them.
COPY = {"none": IN_NONE, "sjis": IN_SJIS, "big5": IN_BIG5}
TO_SJIS = {
    "none": b"\xE0\x86\x41\xE6\x58",  # E0 86: invalid BIG5 pair, unchanged
    "sjis": b"\x88\x9F\x88\xEA",
    "big5": b"\x88\xEA\x88\xEA",      # the last EA is a lone lead byte
}
# As SJIS, A4 is the half-width katakana ､, written as the BIG5 cell of
# its full-width form 、 (81 41), A1 4E.
TO_BIG5 = {
    "none": b"\xBA\xB3\x41\xBC\xE5",
    "sjis": b"\xA8\xC8\xA1\x4E\x40",
    "big5": b"\xA1\x4E\x40\xA4\x40",
}


INPUTS = {"none": IN_NONE, "sjis": IN_SJIS, "big5": IN_BIG5}

# mode option -> what is written for NONE, SJIS and BIG5 input: the copy or
# one of the converters.
DISPATCH = {
    "-a": (COPY, TO_BIG5, TO_SJIS),
    "-aj": (COPY, COPY, TO_SJIS),
    "-ab": (COPY, TO_BIG5, COPY),
    "-j": (TO_SJIS, TO_SJIS, TO_SJIS),
    "-b": (TO_BIG5, TO_BIG5, TO_BIG5),
}


# Plain text: copied by every mode's choice for it, whatever the tables say.
IN_TEXT = b"plain text\nsecond line\n"
OUT_TEXT = b"plain text\r\nsecond line\r\n"


def numbered_lines(first, last):
    """ "L01\\n" .. : short lines, as bytes with LF line ends."""
    return b"".join(b"L%02d\n" % i for i in range(first, last + 1))
