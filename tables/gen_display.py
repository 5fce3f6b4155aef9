#!/usr/bin/env python3
"""Builds the display data of ZANVER's web page, web/display_data.js, and
of the program's screen, tables/display_chars.cc.

A browser's own decoders know neither the PC-98 box pieces, nor the
PC-98 user-defined characters, nor the kana of the BIG5 extension area.
This script reads every code the way tables/gen_tables.py reads it (it
imports that script and runs the same steps, so both always agree) and
writes, for every code of each side, the character it stands for and what
the conversion does with it:

  e  the same character on the other side
  f  folded: written as another character
  m  no counterpart: written as the marker "**" (or the full-width space)
  u  a PC-98 user-defined code standing for the same character (-u)

The page takes the characters for its preview and the letters for its
counts; the conversion itself is always the library's. The program takes
the characters alone (tables/display_chars.cc), to show its output on a
terminal that reads UTF-8 or on a Windows console.

Usage:
  python3 tables/gen_display.py --out web/display_data.js
  python3 tables/gen_display.py --check web/display_data.js
  python3 tables/gen_display.py --out-cc tables/display_chars.cc
  python3 tables/gen_display.py --check-cc tables/display_chars.cc
"""

import argparse
import json
import os
import platform
import sys
import unicodedata

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import gen_tables as gt  # noqa: E402

SJIS_ROW_LEADS = list(range(0x81, 0xA0)) + list(range(0xE0, 0xEF)) + list(range(0xF0, 0xFD))
USER_FIRST, USER_LAST = 0xEB9F, 0xEC9E
BOX_FIRST, BOX_LAST = 0x86A2, 0x86ED


def tables():
    """Runs gen_tables.py's steps; returns what the display data needs."""
    gt.check_pinned()
    ext = gt.load_extension_area()
    gt.fail_now()
    big5_src = gt.build_big5_source(ext)
    sjis_src = gt.build_sjis_source()
    targets = gt.build_sjis_targets(sjis_src)
    assign, extra = gt.load_user_area(big5_src)
    gt.fail_now()
    b2s, _ = gt.build_big5_to_sjis(big5_src, targets, assign, extra)
    gt.fail_now()
    s2b = gt.build_sjis_to_big5(sjis_src, big5_src, b2s)
    gt.fail_now()
    # Half-width katakana written as their full-width forms, where the
    # converter does so.
    kana = None
    if hasattr(gt, "build_half_width_kana"):
        kana = gt.build_half_width_kana(s2b)
        gt.fail_now()
    # The IBM extension of Windows Shift-JIS, written as the same
    # character's code within 0x8140..0xEEFC is.
    ibm = {}
    if hasattr(gt, "build_ibm_extension"):
        same = gt.build_ibm_extension(sjis_src)
        gt.fail_now()
        ibm = {code: cell_code(cell) for code, cell in zip(gt.IBM_EXT_CODES, same)}
    return ext, big5_src, sjis_src, assign, b2s, s2b, kana, ibm


def big5_reading(code, ext):
    """What a BIG5 code shows: its character as read, not normalized."""
    if gt.EXT_FIRST <= code <= gt.EXT_LAST:
        return ext.get(code)
    if gt.big5_has_no_char(code):
        return None
    return gt.decode(code, "cp950")


def sjis_reading(code, sjis_src, big5_src, assign, ibm):
    """What a SJIS code shows on a PC-98 with ZANVER's user characters, or,
    for the IBM extension, under Windows."""
    if code in ibm:
        return gt.decode(code, "cp932")
    if USER_FIRST <= code <= USER_LAST:
        b5 = assign.get(code)
        return big5_src[b5] if b5 is not None else None
    if BOX_FIRST <= code <= BOX_LAST:
        return gt.box_piece_shape(code)
    if sjis_src.get(code) is None:
        return None
    return gt.decode(code, "cp932")


def cell_code(cell):
    return (cell[0] << 8) | cell[1]


def sjis_cell_text(cell, sjis_chars):
    """The characters a SJIS cell stands for (two single bytes or one code)."""
    code = cell_code(cell)
    if code in sjis_chars:
        return sjis_chars[code]
    return "".join(single_byte_char(b, "sjis") for b in cell)


def single_byte_char(b, side):
    if b < 0x80:
        return chr(b)
    if side == "sjis" and 0xA1 <= b <= 0xDF:
        return chr(0xFF61 + b - 0xA1)
    return None


def same(a, b):
    return a is not None and b is not None and gt.nfc(a) == gt.nfc(b)


def big5_class(cell, ch, sjis_chars, user_chars):
    """Letter of a Big5ToSjisTable cell for a code standing for ch."""
    if cell == gt.MARKER:
        return "m"
    code = cell_code(cell)
    if cell[0] in (0xEB, 0xEC):
        if user_chars:
            return "u" if same(ch, sjis_chars.get(code)) else "f"
        # Written as the program writes it without -u: a fallback or "**".
        if code in (0xEBA3, 0xEBAF, 0xEBD2, 0xEBA2):
            return "f"
        return "m"
    return "e" if same(ch, sjis_cell_text(cell, sjis_chars)) else "f"


def build(ext, big5_src, sjis_src, assign, b2s, s2b, kana, ibm):
    big5_chars = {c: big5_reading(c, ext) for c in gt.BIG5_CODES}
    sjis_codes = [(l << 8) | t for l in SJIS_ROW_LEADS for t in gt.SJIS_TRAILS]
    sjis_chars = {c: sjis_reading(c, sjis_src, big5_src, assign, ibm) for c in sjis_codes}
    for ch in list(big5_chars.values()) + list(sjis_chars.values()):
        if ch is not None and (len(ch) != 1 or ch == "\0"):
            gt.ERR.add("reading %r is not one character" % ch)

    big5_rows, to_sjis, to_sjis_user = [], [], []
    for lead in gt.BIG5_LEADS:
        codes = [(lead << 8) | t for t in gt.BIG5_TRAILS]
        big5_rows.append([big5_chars[c] for c in codes])
        to_sjis.append("".join(big5_class(b2s[c], big5_chars[c], sjis_chars, False)
                               for c in codes))
        to_sjis_user.append("".join(big5_class(b2s[c], big5_chars[c], sjis_chars, True)
                                    for c in codes))

    sjis_rows, to_big5 = [], []
    for lead in SJIS_ROW_LEADS:
        codes = [(lead << 8) | t for t in gt.SJIS_TRAILS]
        sjis_rows.append([sjis_chars[c] for c in codes])
        letters = []
        for c in codes:
            if USER_FIRST <= c <= USER_LAST and c in assign:
                letters.append("e")
            elif c in s2b or c in ibm:
                cell = s2b[ibm.get(c, c)]
                if cell == gt.MARKER:
                    letters.append("m")
                else:
                    b5 = big5_chars.get(cell_code(cell))
                    letters.append("e" if same(sjis_chars[c], b5) else "f")
            else:
                letters.append("m")  # rows 0xEB, 0xEC outside the area; 0xF0..0xFC
        to_big5.append("".join(letters))

    # What the lists promise, seen from the letters.
    def count(rows, letter):
        return sum(r.count(letter) for r in rows)

    gt.ERR.expect("BIG5 codes written as '**' without -u", count(to_sjis, "m"), 8094 + 190 - 4)
    gt.ERR.expect("BIG5 codes written as user-defined codes with -u",
                  count(to_sjis_user, "u"), 188)
    gt.ERR.expect("SJIS user-defined codes converted back", sum(
        1 for c in sjis_codes if USER_FIRST <= c <= USER_LAST and c in assign), 188)
    gt.fail_now()
    if kana is not None:
        full, marked = kana
        kana = ([cell_code(c) for c in full], [cell_code(c) for c in marked])
    return big5_rows, to_sjis, to_sjis_user, sjis_rows, to_big5, kana


def js_string(chars):
    return json.dumps("".join(c if c is not None else "\0" for c in chars),
                      ensure_ascii=False)


def js_rows(name, comment, rows, encode):
    out = ["  // " + comment, "  %s: [" % name]
    out += ["    %s," % encode(r) for r in rows]
    out.append("  ],")
    return out


def js_codes(codes, indent):
    """A list of codes, twelve a line."""
    items = ["0x%04X" % c if c else "0" for c in codes]
    lines = [", ".join(items[i:i + 12]) for i in range(0, len(items), 12)]
    return "[\n" + "".join(indent + "  " + l + ",\n" for l in lines) + indent + "]"


def render(big5_rows, to_sjis, to_sjis_user, sjis_rows, to_big5, kana):
    lines = [
        "// Generated by tables/gen_display.py from tables/data/. DO NOT EDIT.",
        "// Regenerate: python3 tables/gen_display.py --out web/display_data.js",
        "// Code page readings: Unicode %s." % unicodedata.unidata_version,
        "//",
        "// For every code of each side: the character it stands for (one code",
        "// point; \\0 for none), and a letter for what the conversion writes for",
        "// it: e the same character, f another character (a fold), m the marker",
        "// (no counterpart), u a PC-98 user-defined code standing for the same",
        "// character.",
        '"use strict";',
        "self.ZANVER_DISPLAY = {",
        "  big5Leads: [0xA1, 0xFE],",
        "  big5Trails: [[0x40, 0x7E], [0xA1, 0xFE]],",
        "  sjisLeads: [[0x81, 0x9F], [0xE0, 0xEE], [0xF0, 0xFC]],",
        "  sjisTrails: [[0x40, 0x7E], [0x80, 0xFC]],",
        "  big5Extension: [0x%04X, 0x%04X]," % (gt.EXT_FIRST, gt.EXT_LAST),
        "  sjisUserArea: [0x%04X, 0x%04X]," % (USER_FIRST, USER_LAST),
        "  sjisBoxPieces: [0x%04X, 0x%04X]," % (BOX_FIRST, BOX_LAST),
    ]
    lines += js_rows("big5", "BIG5, one string a lead byte, 157 cells", big5_rows, js_string)
    lines += js_rows("big5ToSjis", "BIG5 to Shift-JIS", to_sjis, json.dumps)
    lines += js_rows("big5ToSjisUser", "BIG5 to Shift-JIS with -u", to_sjis_user, json.dumps)
    lines += js_rows("sjis", "Shift-JIS, one string a lead byte, 188 cells", sjis_rows, js_string)
    lines += js_rows("sjisToBig5", "Shift-JIS to BIG5", to_big5, json.dumps)
    if kana is None:
        lines.append("  // Shift-JIS to BIG5 copies the half-width katakana 0xA1..0xDF.")
        lines.append("  halfWidthKana: null,")
        lines.append("  markedKana: null,")
    else:
        full, marked = kana
        lines.append("  // Shift-JIS to BIG5 writes each half-width katakana 0xA1..0xDF as")
        lines.append("  // the cell of its full-width Shift-JIS code, and a kana followed by")
        lines.append("  // 0xDE or 0xDF as the one character it makes, where there is one (0:")
        lines.append("  // none).")
        lines.append("  halfWidthKana: %s," % js_codes(full, "  "))
        lines.append("  markedKana: [")
        lines.append("    // followed by 0xDE")
        lines.append("    %s," % js_codes(marked[:63], "    "))
        lines.append("    // followed by 0xDF")
        lines.append("    %s," % js_codes(marked[63:], "    "))
        lines.append("  ],")
    lines.append("};")
    return "\n".join(lines) + "\n"


def cc_rows(name, leads, trails, rows):
    """A table of code points, one block of rows a lead byte."""
    out = ["const char32_t %s[%d * %d] = {" % (name, len(leads), len(trails))]
    for lead, row in zip(leads, rows):
        out.append("// lead 0x%02X" % lead)
        units = []
        for ch in row:
            unit = 0 if ch is None else ord(ch)
            if 0xD800 <= unit <= 0xDFFF:
                gt.ERR.add("reading U+%04X is a surrogate" % unit)
            units.append("0x%04X" % unit)
        out += [",".join(units[i:i + 12]) + "," for i in range(0, len(units), 12)]
    out.append("};")
    return out


def render_cc(big5_rows, to_sjis, to_sjis_user, sjis_rows, to_big5, kana):
    lines = [
        "// Generated by tables/gen_display.py from tables/data/. DO NOT EDIT.",
        "// Regenerate: python3 tables/gen_display.py --out-cc tables/display_chars.cc",
        "// Code page readings: Python %s cp950/cp932 codecs, Unicode %s."
        % (platform.python_version(), unicodedata.unidata_version),
        "// clang-format off",
        "",
        '#include "tables/display_chars.h"',
        "",
        "namespace zanver {",
        "",
    ]
    lines += cc_rows("DisplayBig5Chars", gt.BIG5_LEADS, gt.BIG5_TRAILS, big5_rows)
    lines.append("")
    lines += cc_rows("DisplaySjisChars", SJIS_ROW_LEADS, gt.SJIS_TRAILS, sjis_rows)
    lines += ["", "}  // namespace zanver"]
    gt.fail_now()
    return "\n".join(lines) + "\n"


def check(path, text, regenerate):
    """0 when the file at path equals text (the line naming the Unicode
    version aside), else 1 with a note."""
    with open(path, encoding="utf-8", newline="") as f:
        committed = f.read()
    # The third line names the Unicode version of the readings: shown when
    # it differs, not counted, as long as every code reads the same.
    old_lines, new_lines = committed.split("\n"), text.split("\n")
    if len(old_lines) > 2 and old_lines[2] != new_lines[2]:
        sys.stderr.write("committed: %s\nthis run:  %s\n" % (old_lines[2], new_lines[2]))
        old_lines[2] = new_lines[2]
    if old_lines != new_lines:
        at = next((i for i, (a, b) in enumerate(zip(old_lines, new_lines)) if a != b),
                  min(len(old_lines), len(new_lines)))
        sys.stderr.write("gen_display.py: %s differs from the generated data from line %d;"
                         " run: python3 tables/gen_display.py %s %s\n"
                         % (path, at + 1, regenerate, path))
        return 1
    return 0


def main():
    ap = argparse.ArgumentParser(description="Build the display data.")
    g = ap.add_mutually_exclusive_group(required=True)
    g.add_argument("--out", help="write the page's data to this file")
    g.add_argument("--check", help="fail unless this file equals the page's data")
    g.add_argument("--out-cc", help="write the program's data to this file")
    g.add_argument("--check-cc", help="fail unless this file equals the program's data")
    args = ap.parse_args()
    data = build(*tables())
    if args.out or args.check:
        text, path, regenerate = render(*data), args.out or args.check, "--out"
    else:
        text, path, regenerate = render_cc(*data), args.out_cc or args.check_cc, "--out-cc"
    if args.out or args.out_cc:
        with open(path, "w", encoding="utf-8", newline="\n") as f:
            f.write(text)
        return 0
    return check(path, text, regenerate)

if __name__ == "__main__":
    sys.exit(main())
