#!/usr/bin/env python3
"""Builds tables/unicode_tables.cc: for every code point, the BIG5 cell and
the PC-98 Shift-JIS cell that read as it.

The readings are the program's own, the ones its screen shows
(tables/display_chars.cc, built by gen_display.py, which this script
imports, so both always agree). The inverse is the reading turned round;
where several cells read as one code point, one is chosen:

  BIG5       a code outside the extension area 0xC6A1..0xC8FE first, then a
             hanzi (0xA440..0xC67E, 0xC940..0xF9D5) before a symbol, then
             the lower code;
  Shift-JIS  JIS X 0208 first, then NEC row 13, then the PC-98 box pieces
             0x86A2..0x86ED, then the NEC-selected IBM extension
             0xED40..0xEEFC; the Windows lead bytes 0xF0..0xFC never (a
             PC-98 lacks them), nor the user-defined area (written only
             with -u, through the conversion tables).

The cells not chosen are the codes that do not come back unchanged through
reading and writing: --list-one-way prints them, class by class.

The table has two levels over U+0000..U+2FFFF: an index of 16-bit block
numbers, one for every 64 code points, and the blocks of 64 cells, the
same block shared by every part of the range it fits (block 0 is empty).

Usage:
  python3 tables/gen_unicode.py --out tables/unicode_tables.cc
  python3 tables/gen_unicode.py --check tables/unicode_tables.cc
  python3 tables/gen_unicode.py --list-one-way
"""

import argparse
import os
import platform
import sys
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_display as gd  # noqa: E402
import gen_tables as gt  # noqa: E402

INDEX_LIMIT = 0x30000
BLOCK_BITS = 6
BLOCK = 1 << BLOCK_BITS
NO_CELL = (0, 0)


def readings():
    """(BIG5 code -> code point, SJIS code -> code point), readings with a
    character only; the SJIS side without the user-defined area."""
    big5_rows, _, _, sjis_rows, _, _ = gd.build(*gd.tables())
    big5, sjis = {}, {}
    for lead, row in zip(gt.BIG5_LEADS, big5_rows):
        for trail, ch in zip(gt.BIG5_TRAILS, row):
            if ch is not None:
                big5[(lead << 8) | trail] = ord(ch)
    for lead, row in zip(gd.SJIS_ROW_LEADS, sjis_rows):
        for trail, ch in zip(gt.SJIS_TRAILS, row):
            code = (lead << 8) | trail
            if ch is not None and not gd.USER_FIRST <= code <= gd.USER_LAST:
                sjis[code] = ord(ch)
    return big5, sjis


def big5_class(code):
    if gt.EXT_FIRST <= code <= gt.EXT_LAST:
        return 2
    if 0xA440 <= code <= 0xC67E or 0xC940 <= code <= 0xF9D5:
        return 0
    return 1


def sjis_class(code):
    """Preference of a SJIS code (lower first); None: never written."""
    lead = code >> 8
    if lead >= 0xF0:
        return None
    if 0x81 <= lead <= 0x84 or 0x88 <= lead <= 0x9F or 0xE0 <= lead <= 0xEA:
        return 0  # JIS X 0208
    if lead == 0x87:
        return 1  # NEC row 13
    if gd.BOX_FIRST <= code <= gd.BOX_LAST:
        return 2
    if lead in (0xED, 0xEE):
        return 3
    raise AssertionError("SJIS code 0x%04X has no class" % code)


def invert(reading, preference):
    """code point -> the chosen code, and the codes not chosen."""
    holders = {}
    for code, cp in reading.items():
        if cp >= 0x80:
            holders.setdefault(cp, []).append(code)
    chosen, one_way = {}, {}
    for cp, codes in holders.items():
        codes = sorted(c for c in codes if preference(c) is not None)
        codes.sort(key=preference)
        if codes:
            chosen[cp] = codes[0]
        for c in holders[cp]:
            if not codes or c != codes[0]:
                one_way[c] = cp
    return chosen, one_way


def split(code):
    return (code >> 8, code & 0xFF) if code > 0xFF else (code, 0)


def blocks_of(cells):
    """cells: code point -> (first, second). Returns the index and the
    blocks (a list of tuples of 64 cells, block 0 empty)."""
    empty = (NO_CELL,) * BLOCK
    blocks, number, index = [empty], {empty: 0}, []
    for start in range(0, INDEX_LIMIT, BLOCK):
        block = tuple(cells.get(cp, NO_CELL) for cp in range(start, start + BLOCK))
        if block not in number:
            number[block] = len(blocks)
            blocks.append(block)
        index.append(number[block])
    if len(blocks) > 0xFFFF:
        gt.ERR.add("too many blocks: %d" % len(blocks))
    return index, blocks


def cc_index(name, index):
    out = ["const unsigned short %s[UNICODE_INDEX_SIZE] = {" % name]
    for start in range(0, len(index), 16):
        out.append("// U+%04X" % (start << BLOCK_BITS))
        out.append(",".join("%d" % n for n in index[start:start + 16]) + ",")
    out.append("};")
    return out


def cc_blocks(name, blocks):
    out = ["const CodeCell %s[%d * UNICODE_BLOCK_SIZE] = {" % (name, len(blocks))]
    for n, block in enumerate(blocks):
        out.append("// block %d" % n)
        for i in range(0, BLOCK, 8):
            out.append("".join("{0x%02X,0x%02X}," % c for c in block[i:i + 8]))
    out.append("};")
    return out


def build():
    big5, sjis = readings()
    b_chosen, b_one_way = invert(big5, lambda c: (big5_class(c), c))
    s_chosen, s_one_way = invert(sjis, lambda c: None if sjis_class(c) is None
                                 else (sjis_class(c), c))
    # Half-width katakana: one byte each.
    for b in range(0xA1, 0xE0):
        cp = 0xFF61 + b - 0xA1
        if cp in s_chosen:
            gt.ERR.add("U+%04X has a double-byte cell too" % cp)
        s_chosen[cp] = b
    for cp in list(b_chosen) + list(s_chosen):
        if cp >= INDEX_LIMIT or 0xD800 <= cp <= 0xDFFF:
            gt.ERR.add("U+%04X cannot be indexed" % cp)
    gt.fail_now()
    return big5, sjis, b_chosen, b_one_way, s_chosen, s_one_way


def render(b_chosen, s_chosen):
    lines = [
        "// Generated by tables/gen_unicode.py from tables/data/. DO NOT EDIT.",
        "// Regenerate: python3 tables/gen_unicode.py --out tables/unicode_tables.cc",
        "// Code page readings: Python %s cp950/cp932 codecs, Unicode %s."
        % (platform.python_version(), unicodedata.unidata_version),
        "// clang-format off",
        "",
        '#include "tables/unicode_tables.h"',
        "",
        "namespace zanver {",
        "",
    ]
    for side, chosen in (("Big5", b_chosen), ("Sjis", s_chosen)):
        index, blocks = blocks_of({cp: split(code) for cp, code in chosen.items()})
        lines += cc_index("%sFromUnicodeIndex" % side, index)
        lines.append("")
        lines += cc_blocks("%sFromUnicodeBlocks" % side, blocks)
        lines.append("")
    lines.append("}  // namespace zanver")
    return "\n".join(lines) + "\n"


def one_way_classes(b_one_way, s_one_way, b_chosen, s_chosen):
    """(side, class, [(code, code point, chosen code)]) for --list-one-way."""
    def klass_b(code):
        if gt.EXT_FIRST <= code <= gt.EXT_LAST:
            return "extension area, the character has a code outside it or a lower one"
        if code >> 8 == 0xF9:
            return "0xF9 box pieces also at 0xA2A4..0xA2A7, 0xA27E..0xA2A3"
        return "symbol-area form of a hanzi"

    def klass_s(code):
        if code >> 8 >= 0xF0:
            return "Windows IBM extension 0xFA40..0xFC4B, also in 0x8140..0xEEFC"
        if code >> 8 == 0x87:
            return "NEC row 13 symbols also in JIS X 0208"
        if gd.BOX_FIRST <= code <= gd.BOX_LAST:
            return "PC-98 box pieces also in JIS X 0208 row 8"
        return "NEC-selected IBM extension, also in JIS X 0208"

    out = []
    for side, one_way, chosen, klass in (("BIG5", b_one_way, b_chosen, klass_b),
                                          ("Shift-JIS", s_one_way, s_chosen, klass_s)):
        groups = {}
        for code, cp in sorted(one_way.items()):
            groups.setdefault(klass(code), []).append((code, cp, chosen[cp]))
        out += [(side, k, v) for k, v in sorted(groups.items())]
    return out


def main():
    ap = argparse.ArgumentParser(description="Build the Unicode tables.")
    g = ap.add_mutually_exclusive_group(required=True)
    g.add_argument("--out", help="write the C++ source to this file")
    g.add_argument("--check", help="fail unless this file equals the generated source")
    g.add_argument("--list-one-way", action="store_true",
                   help="print the codes that do not round-trip")
    args = ap.parse_args()
    _, _, b_chosen, b_one_way, s_chosen, s_one_way = build()
    if args.list_one_way:
        for side, klass, items in one_way_classes(b_one_way, s_one_way, b_chosen, s_chosen):
            print("%s, %s: %d" % (side, klass, len(items)))
            for code, cp, to in items:
                print("  0x%04X U+%04X -> 0x%04X" % (code, cp, to))
        print("BIG5: %d, Shift-JIS: %d" % (len(b_one_way), len(s_one_way)))
        return 0
    text = render(b_chosen, s_chosen)
    if args.out:
        with open(args.out, "w", encoding="ascii", newline="\n") as f:
            f.write(text)
        return 0
    return check(args.check, text)


def check(path, text):
    """0 when the file equals text, the line naming the readings aside."""
    with open(path, encoding="ascii", newline="") as f:
        old = f.read().split("\n")
    new = text.split("\n")
    if len(old) > 2 and old[2] != new[2]:
        sys.stderr.write("committed: %s\nthis run:  %s\n" % (old[2], new[2]))
        old[2] = new[2]
    if old != new:
        sys.stderr.write("gen_unicode.py: %s differs from the generated tables;"
                         " run: python3 tables/gen_unicode.py --out %s\n" % (path, path))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
