#!/usr/bin/env python3
"""Counts, class by class, where ZANVER's reading of BIG5 and Shift-JIS as
Unicode (what -w writes, the readings of tables/unicode_tables.h) differs
from Python's cp950 and cp932 codecs and from the system's iconv (glibc's
CP950 and CP932). Every double-byte code the program reads is compared,
and every single byte that begins no character.

  python3 tables/compare_readings.py            the table of counts
  python3 tables/compare_readings.py --codes    and every code that differs
  python3 tables/compare_readings.py --check README.md
      fails unless README.md holds the table as this run gives it

Then the other way, for -wb and -wj: every character the program writes
as a cell, and where the codec writes another cell for it or none.

A reading is a code point, or "none" (the program writes U+FFFD; Python
and iconv refuse the bytes). Python's codecs and iconv are read as they
stand: a private-use code point counts as a reading that differs. Exit
status 77 where iconv lacks CP950 or CP932 (then only Python is compared
with --python-only, else the script stops).
"""

import argparse
import ctypes
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_display as gd  # noqa: E402
import gen_unicode as gu  # noqa: E402
import gen_tables as gt  # noqa: E402
import iconv_check  # noqa: E402

SIDES = {"BIG5": ("cp950", "CP950"), "Shift-JIS": ("cp932", "CP932")}


def program_readings():
    """side -> {bytes: code point or None}, the user area without -u (and
    its hanzi under "with -u")."""
    big5_rows, _, _, sjis_rows, _, _ = gd.build(*gd.tables())
    big5, sjis, user = {}, {}, {}
    for lead, row in zip(gt.BIG5_LEADS, big5_rows):
        for trail, ch in zip(gt.BIG5_TRAILS, row):
            big5[bytes([lead, trail])] = ord(ch) if ch else None
    for lead, row in zip(gd.SJIS_ROW_LEADS, sjis_rows):
        for trail, ch in zip(gt.SJIS_TRAILS, row):
            code = (lead << 8) | trail
            key = bytes([lead, trail])
            if gd.USER_FIRST <= code <= gd.USER_LAST and ch is not None:
                user[key] = ord(ch)
                ch = None
            sjis[key] = ord(ch) if ch else None
    # The single bytes that begin no character of the program's: ASCII and
    # the half-width katakana are the same everywhere and left out.
    for b in [0x80] + list(range(0x81, 0xA1)) + [0xFF]:
        if b < 0x81 or b == 0xA0 or b == 0xFF:
            big5[bytes([b])] = None
    for b in (0x80, 0xA0, 0xFD, 0xFE, 0xFF):
        sjis[bytes([b])] = None
    return {"BIG5": big5, "Shift-JIS": sjis}, user


def python_reading(data, codec):
    try:
        text = data.decode(codec)
    except UnicodeDecodeError:
        return None
    return ord(text) if len(text) == 1 else -1  # -1: more than one


def iconv_reading(conv, data):
    text = conv.read_raw(data)
    if text is None:
        return None
    return ord(text) if len(text) == 1 else -1


def is_private(cp):
    return cp is not None and (0xE000 <= cp <= 0xF8FF or cp >= 0xF0000)


def big5_class(data):
    if len(data) == 1:
        return "single bytes 0x80, 0xA0, 0xFF"
    code = (data[0] << 8) | data[1]
    if gt.EXT_FIRST <= code <= gt.EXT_LAST:
        return "extension area 0xC6A1-0xC8FE"
    if code >= 0xFA40:
        return "user-defined rows 0xFA40-0xFEFE"
    if 0xA3C0 <= code <= 0xA3FE:
        return "unassigned 0xA3C0-0xA3FE"
    if code >= 0xF9D6:
        return "0xF9D6-0xF9FE (hanzi and box pieces after level 2)"
    return "symbols 0xA140-0xA3BF" if code < 0xA440 else "hanzi"


def sjis_class(data):
    if len(data) == 1:
        return "single bytes 0x80, 0xA0, 0xFD-0xFF"
    code = (data[0] << 8) | data[1]
    lead = data[0]
    if gd.BOX_FIRST <= code <= gd.BOX_LAST:
        return "PC-98 box pieces 0x86A2-0x86ED"
    if lead in (0x85, 0x86):
        return "rows 0x85, 0x86 (but the box pieces)"
    if lead == 0x87:
        return "NEC row 13 0x8740-0x879C"
    if lead in (0xEB, 0xEC):
        if gd.USER_FIRST <= code <= gd.USER_LAST and code != 0xEC7F:
            return "PC-98 user-defined area (without -u)"
        return "rows 0xEB, 0xEC outside the user-defined area"
    if lead in (0xED, 0xEE):
        return "NEC-selected IBM extension 0xED40-0xEEFC"
    if 0xF0 <= lead <= 0xF9:
        return "Windows user-defined rows 0xF040-0xF9FC"
    if lead >= 0xFA:
        return "Windows IBM extension 0xFA40-0xFCFC"
    return "JIS X 0208"


def describe(cp):
    if cp is None:
        return "none"
    if cp == -1:
        return "several"
    return "U+%04X%s" % (cp, " (private use)" if is_private(cp) else "")


def compare(ours, theirs, klass):
    """class -> [(bytes, ours, theirs)] where the two differ."""
    out = {}
    for data, cp in ours.items():
        other = theirs(data)
        if other != cp:
            out.setdefault(klass(data), []).append((data, cp, other))
    return out


def main():
    ap = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    ap.add_argument("--codes", action="store_true", help="list every code")
    ap.add_argument("--python-only", action="store_true",
                    help="compare with Python's codecs alone")
    ap.add_argument("--check", metavar="README",
                    help="fail unless the file holds the table, indented")
    args = ap.parse_args()
    if args.check:
        return check(args.check)
    readings, user = program_readings()
    refs = []
    for side, (codec, charset) in SIDES.items():
        refs.append((side, "Python " + codec, lambda d, c=codec: python_reading(d, c)))
        if not args.python_only:
            try:
                conv = iconv_check.Iconv(charset)
            except OSError as e:
                sys.stderr.write("%s\n" % e)
                return 77
            refs.append((side, "iconv " + charset, lambda d, v=conv: iconv_reading(v, d)))
    for side, name, theirs in refs:
        ours = readings[side]
        klass = big5_class if side == "BIG5" else sjis_class
        diffs = compare(ours, theirs, klass)
        total = sum(len(v) for v in diffs.values())
        print("%s against %s: %d of %d codes differ" % (side, name, total, len(ours)))
        for k, items in sorted(diffs.items(), key=lambda kv: -len(kv[1])):
            kinds = {}
            for _, a, b in items:
                what = ("%s has none" % name.split()[0] if b is None else
                        "private use there" if is_private(b) else
                        "none here" if a is None else "another character")
                kinds[what] = kinds.get(what, 0) + 1
            print("  %-52s %5d  (%s)" % (k, len(items), ", ".join(
                "%s %d" % kv for kv in sorted(kinds.items()))))
            if args.codes:
                for data, a, b in items:
                    print("    %-6s ours %-22s %s" % (data.hex().upper(), describe(a), describe(b)))
        if side == "Shift-JIS":
            agree = sum(1 for d, cp in user.items() if theirs(d) == cp)
            print("  with -u: the %d user-defined codes read as hanzi; %s agrees on %d"
                  % (len(user), name, agree))
    writing(refs)
    return 0


def check(path):
    """0 when the file holds this run's table as an indented block."""
    out = subprocess.run([sys.executable, os.path.abspath(__file__)],
                         capture_output=True, text=True)
    if out.returncode != 0:
        sys.stderr.write(out.stderr)
        return out.returncode
    block = "".join("    " + line + "\n" if line else "\n"
                    for line in out.stdout.rstrip("\n").split("\n"))
    with open(path, encoding="utf-8") as f:
        if block in f.read():
            return 0
    sys.stderr.write("%s does not hold the counts of this run; run python3 "
                     "tables/compare_readings.py and put them in:\n%s" % (path, block))
    return 1


def write_class(side, cell):
    if side == "BIG5":
        return big5_class(cell) if cell else "none"
    return sjis_class(cell) if len(cell) == 2 else "half-width katakana"


def writing(refs):
    """Where -wb and -wj write another cell than the codec would for the
    same character, or a cell where it writes none."""
    _, _, b_chosen, _, s_chosen, _ = gu.build()
    chosen = {"BIG5": b_chosen, "Shift-JIS": s_chosen}
    for side, name, _ in refs:
        codec = SIDES[side][0] if name.startswith("Python") else None
        conv = None if codec else Encoder(SIDES[side][1])
        diffs = {}
        for cp, code in sorted(chosen[side].items()):
            ours = bytes([code]) if code < 0x100 else bytes([code >> 8, code & 0xFF])
            theirs = encode(chr(cp), codec, conv)
            if theirs != ours:
                what = "%s has none" % name.split()[0] if theirs is None else "another cell"
                key = (write_class(side, ours), what)
                diffs[key] = diffs.get(key, 0) + 1
        print("Writing %s, against %s: %d characters written otherwise" %
              (side, name, sum(diffs.values())))
        for (k, what), n in sorted(diffs.items(), key=lambda kv: -kv[1]):
            print("  %-52s %5d  (%s)" % (k, n, what))


class Encoder(iconv_check.Iconv):
    """iconv from UTF-32LE to a charset."""

    def __init__(self, charset):
        super().__init__(charset)
        self._cd = self._open(charset.encode(), b"UTF-32LE")

    def write(self, ch):
        data = ch.encode("utf-32-le")
        src = ctypes.create_string_buffer(data, len(data))
        dst = ctypes.create_string_buffer(16)
        in_ptr = ctypes.c_char_p(ctypes.addressof(src))
        out_ptr = ctypes.c_char_p(ctypes.addressof(dst))
        in_left = ctypes.c_size_t(len(data))
        out_left = ctypes.c_size_t(16)
        result = self._iconv(self._cd, ctypes.byref(in_ptr), ctypes.byref(in_left),
                             ctypes.byref(out_ptr), ctypes.byref(out_left))
        self._iconv(self._cd, None, None, None, None)
        if result == ctypes.c_size_t(-1).value or in_left.value != 0:
            return None
        return dst.raw[:16 - out_left.value]


def encode(ch, codec, conv):
    if conv is not None:
        return conv.write(ch)
    try:
        return ch.encode(codec)
    except UnicodeEncodeError:
        return None


if __name__ == "__main__":
    sys.exit(main())
