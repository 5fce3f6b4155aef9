#!/usr/bin/env python3
"""Checks every cell of the conversion tables, as the built zanver writes
them, against the system's iconv (glibc's CP950 and CP932, through
iconv(3)), without the table generator.

The cells come from the program: a file of every BIG5 pair of the grid is
converted with -j -u, a file of every Shift-JIS pair with -b -u; each pair
gives exactly two bytes. Then:

- a cell that no list of tables/data/ names must be what the base rule
  gives from iconv's readings: the same character on both sides after
  canonical normalization; private-use readings are no character; the
  BIG5 extension area 0xC6A1..0xC8FE reads as tables/data/
  big5_extension_area.txt says; among several codes for one character the
  preference below;
- a cell that a list names must hold the value listed there;
- the Shift-JIS cells that do not come back (their BIG5 code's own cell is
  another SJIS code) must be exactly those of tables/data/one_way_cells.txt.

  python3 tables/iconv_check.py build/zanver
  python3 tables/iconv_check.py --write-one-way build/zanver   (rewrites it)

Exit status 0 when every cell holds, 1 with the cells listed otherwise, 77
where the system's iconv lacks CP950 or CP932 (the test is skipped).
"""

import argparse
import ctypes
import ctypes.util
import glob
import os
import subprocess
import sys
import tempfile
import unicodedata

HERE = os.path.dirname(os.path.abspath(__file__))
DATA = os.path.join(HERE, "data")
ONE_WAY = os.path.join(DATA, "one_way_cells.txt")
MARKER = 0x2A2A

BIG5_TRAILS = list(range(0x40, 0x7F)) + list(range(0xA1, 0xFF))
BIG5_CODES = [(l << 8) | t for l in range(0xA1, 0xFF) for t in BIG5_TRAILS]
SJIS_TRAILS = list(range(0x40, 0x7F)) + list(range(0x80, 0xFD))
SJIS_LEADS = list(range(0x81, 0xA0)) + list(range(0xE0, 0xEB)) + [0xED, 0xEE]
SJIS_CODES = [(l << 8) | t for l in SJIS_LEADS for t in SJIS_TRAILS]
USER_CODES = ([0xEB00 | t for t in range(0x9F, 0xFD)] +
              [0xEC00 | t for t in range(0x40, 0x9F) if t != 0x7F])


def h(code):
    return "0x%04X" % code


# ---------------------------------------------------------------- iconv(3)

class Iconv:
    """One direction of glibc's iconv: two-byte codes to text."""

    def __init__(self, charset):
        libc = ctypes.CDLL(ctypes.util.find_library("c"), use_errno=True)
        self._open = libc.iconv_open
        self._open.restype = ctypes.c_void_p
        self._open.argtypes = [ctypes.c_char_p, ctypes.c_char_p]
        self._iconv = libc.iconv
        self._iconv.restype = ctypes.c_size_t
        self._iconv.argtypes = [ctypes.c_void_p] + [ctypes.c_void_p] * 4
        self._cd = self._open(b"UTF-32LE", charset.encode())
        if self._cd in (None, ctypes.c_void_p(-1).value):
            raise OSError("iconv has no %s" % charset)

    def read_raw(self, data):
        """The text iconv makes of the bytes, as it stands, or None when it
        refuses them (or leaves some unread)."""
        src = ctypes.create_string_buffer(data, len(data))
        dst = ctypes.create_string_buffer(32)
        in_ptr = ctypes.c_char_p(ctypes.addressof(src))
        out_ptr = ctypes.c_char_p(ctypes.addressof(dst))
        in_left = ctypes.c_size_t(len(data))
        out_left = ctypes.c_size_t(32)
        result = self._iconv(self._cd, ctypes.byref(in_ptr),
                             ctypes.byref(in_left), ctypes.byref(out_ptr),
                             ctypes.byref(out_left))
        self._iconv(self._cd, None, None, None, None)
        if result == ctypes.c_size_t(-1).value or in_left.value != 0:
            return None
        return dst.raw[:32 - out_left.value].decode("utf-32-le")

    def read(self, code):
        """The text the two bytes of code stand for, or None."""
        text = self.read_raw(bytes([code >> 8, code & 0xFF]))
        if text is None:
            return None
        if len(text) != 1 or unicodedata.category(text) in ("Co", "Cn"):
            return None  # private use or unassigned: no character
        return unicodedata.normalize("NFC", text)


# ---------------------------------------------------------------- the cells

def program_cells(zanver, option, codes):
    """code -> the two bytes zanver writes for that pair, as a number."""
    with tempfile.TemporaryDirectory() as tmp:
        src = os.path.join(tmp, "in")
        dst = os.path.join(tmp, "out")
        with open(src, "wb") as f:
            f.write(b"".join(bytes([c >> 8, c & 0xFF]) for c in codes))
        subprocess.run([zanver, "-y", "-u", option, src, dst], check=True,
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
        with open(dst, "rb") as f:
            out = f.read()
    if len(out) != 2 * len(codes):
        sys.exit("zanver %s wrote %d bytes for %d pairs" %
                 (option, len(out), len(codes)))
    return {c: (out[2 * i] << 8) | out[2 * i + 1] for i, c in enumerate(codes)}


# ---------------------------------------------------------------- the lists

def data_entries(name):
    """(code, fields after it) of every entry of a data file."""
    with open(os.path.join(DATA, name), encoding="utf-8") as f:
        for raw in f:
            line = raw.split(" #")[0] if not raw.startswith("#") else ""
            fields = line.split()
            if fields and fields[0].startswith("0x"):
                yield int(fields[0], 16), fields[1:]


def listed(prefixes, skip=()):
    """code -> listed cell field, over the data files named prefix*.txt."""
    out = {}
    for prefix in prefixes:
        for path in sorted(glob.glob(os.path.join(DATA, prefix + "*.txt"))):
            name = os.path.basename(path)
            if name in skip:
                continue
            for code, fields in data_entries(name):
                out[code] = fields[1] if len(fields) > 1 else None
    return out


# ---------------------------------------------------------------- the rules

# Among several codes of one character, the first range that holds one
# wins. SJIS: NEC row 13, JIS X 0208, the NEC-selected IBM extension (no
# other code is ever written). BIG5: the extension area, first-level hanzi,
# second-level hanzi, then the rest (symbols); the lower code among equals.
SJIS_PREFERENCE = (
    ((0x8740, 0x879C),),
    ((0x8140, 0x84FC), (0x8840, 0x9FFC), (0xE040, 0xEAFC)),
    ((0xED40, 0xEEFC),),
)
BIG5_PREFERENCE = (
    ((0xC6A1, 0xC8FE),),
    ((0xA440, 0xC67E),),
    ((0xC940, 0xF9D5),),
    ((0xA140, 0xFEFE),),
)


def rank(preference, code):
    for i, ranges in enumerate(preference):
        if any(lo <= code <= hi for lo, hi in ranges):
            return (i, code)
    return None


def sjis_preference(code):
    return rank(SJIS_PREFERENCE, code)


def big5_preference(code):
    return rank(BIG5_PREFERENCE, code)


def readings():
    cp950 = Iconv("CP950")
    cp932 = Iconv("CP932")
    ext = {code: (None if f[0] == "-" else f[0])
           for code, f in data_entries("big5_extension_area.txt")}
    big5 = {}
    for code in BIG5_CODES:
        if 0xC6A1 <= code <= 0xC8FE:
            big5[code] = ext.get(code)
        elif 0xA3C0 <= code <= 0xA3FE and code != 0xA3E1:
            big5[code] = None  # no character, whatever a code page holds
        else:
            big5[code] = cp950.read(code)
    sjis = {}
    for code in SJIS_CODES:
        if code >> 8 in (0x85, 0x86) or (code >> 8 == 0x87 and code > 0x879C):
            sjis[code] = None  # no character of the target set
        else:
            sjis[code] = cp932.read(code)
    return big5, sjis


def codes_of(reading, preference):
    """character -> its best code, by preference (None: not a target)."""
    best = {}
    for code, ch in reading.items():
        if ch is None or preference(code) is None:
            continue
        if ch not in best or preference(code) < preference(best[ch]):
            best[ch] = code
    return best


def listed_value(field, other_side):
    if field == "**":
        return MARKER
    if field.startswith("0x"):
        return int(field, 16)
    return other_side.get(unicodedata.normalize("NFC", field), MARKER)


def check(zanver, write_one_way):
    try:
        big5, sjis = readings()
    except OSError as e:
        print("skipped: %s" % e)
        return 77
    to_sjis = codes_of(sjis, sjis_preference)
    to_big5 = codes_of(big5, big5_preference)
    b2s = program_cells(zanver, "-j", BIG5_CODES)
    s2b = program_cells(zanver, "-b", SJIS_CODES + USER_CODES)

    errors = []
    lists_b2s = listed(["big5_", "user_area_extra"],
                       skip=("big5_extension_area.txt",))
    # The user area's characters take their user codes.
    for user, fields in data_entries("user_area.txt"):
        big5_code = to_big5.get(unicodedata.normalize("NFC", fields[0]))
        lists_b2s[big5_code] = h(user)
        if s2b[user] != big5_code:
            errors.append("user code %s: cell %s, listed %s (%s)" %
                          (h(user), h(s2b[user]), h(big5_code), fields[0]))
    lists_s2b = listed(["sjis_"])

    rule_cells = 0
    for side, codes, cells, reading, lists, other in (
            ("BIG5", BIG5_CODES, b2s, big5, lists_b2s, to_sjis),
            ("SJIS", SJIS_CODES, s2b, sjis, lists_s2b, to_big5)):
        for code in codes:
            if code in lists:
                want = listed_value(lists[code], other)
                how = "listed"
            else:
                ch = reading[code]
                want = other.get(ch, MARKER) if ch is not None else MARKER
                how = "iconv: %s" % (ch or "no character")
                rule_cells += 1
            if cells[code] != want:
                errors.append("%s %s: cell %s, %s gives %s" %
                              (side, h(code), h(cells[code]), how, h(want)))

    one_way = one_way_lines(s2b, b2s, sjis, big5, lists_s2b)
    if write_one_way:
        with open(ONE_WAY, "w", encoding="utf-8") as f:
            f.write(ONE_WAY_HEADER)
            f.writelines(line + "\n" for line in one_way)
    else:
        committed = [line.rstrip("\n") for line in
                     open(ONE_WAY, encoding="utf-8") if not line.startswith("#")]
        if committed != one_way:
            extra = sorted(set(one_way) - set(committed))
            gone = sorted(set(committed) - set(one_way))
            errors += ["one-way now: " + l for l in extra]
            errors += ["one-way no more: " + l for l in gone]

    for e in errors[:200]:
        print(e)
    if errors:
        print("%d cells differ (of %d checked against iconv)" %
              (len(errors), rule_cells))
        return 1
    print("%d cells follow iconv's readings, %d are listed, %d one-way" %
          (rule_cells, len(b2s) + len(SJIS_CODES) - rule_cells, len(one_way)))
    return 0


ONE_WAY_HEADER = """\
# Shift-JIS codes whose BIG5 cell does not convert back to them: BIG5 to
# Shift-JIS writes another code for that BIG5 code. One line a cell: the
# SJIS code, the BIG5 cell, the SJIS code that cell goes back to, and why.
# Made by tables/iconv_check.py --write-one-way from the built program and
# the system's iconv; the check fails when the tables change any of them.
"""


def one_way_lines(s2b, b2s, sjis, big5, lists_s2b):
    lines = []
    for code in SJIS_CODES:
        cell = s2b[code]
        if cell == MARKER or b2s[cell] == code:
            continue
        back = b2s[cell]
        src, dst = sjis[code] or "?", big5[cell] or "?"
        back_ch = sjis.get(back)
        if back == MARKER:
            why = "BIG5 writes %s as **" % dst
        elif 0x86A2 <= back <= 0x86ED:
            why = "BIG5 writes %s as a PC-98 box piece" % dst
        elif back_ch is None:
            why = "BIG5 writes %s as a user-defined code (-u)" % dst
        elif src != dst:
            why = "%s is written as %s, which goes back as %s" % (
                src, dst, back_ch)
        elif back_ch == src:
            why = "%s has a second SJIS code, which BIG5 writes" % src
        else:
            why = "BIG5 writes %s as %s" % (dst, back_ch)
        if code in lists_s2b:
            why += " (listed)"
        lines.append("%s  %s  %s  # %s" % (h(code), h(cell), h(back)
                                           if back != MARKER else "**", why))
    return lines


def main():
    parser = argparse.ArgumentParser(description=__doc__.split("\n")[0])
    parser.add_argument("zanver")
    parser.add_argument("--write-one-way", action="store_true")
    args = parser.parse_args()
    return check(args.zanver, args.write_one_way)


if __name__ == "__main__":
    sys.exit(main())
