#!/usr/bin/env python3
"""Builds the three conversion tables of ZANVER.

The cells follow one rule, the same character on both sides, read through
the cp950 (BIG5) and cp932 (Shift-JIS) codecs of Python's standard library
with canonical normalization, except where one of the lists in tables/data/
says otherwise. Every count the tables are known to have is checked; any
mismatch stops the run with a message naming the cells.

Data files: one entry a line, fields separated by blanks, '#' starts a
comment. The first field is a code (0xHHHH), the second the character that
code stands for (checked against the readings; '-' for none), the third,
where there is one, the cell: 0xHHHH for two bytes, ** for the unmappable
marker, or a character standing for its own code on the other side.

Usage:
  python3 tables/gen_tables.py --out tables/mapping_tables.cc
  python3 tables/gen_tables.py --check tables/mapping_tables.cc
"""

import argparse
import os
import sys
import unicodedata

DATA_DIR = os.path.join(os.path.dirname(os.path.abspath(__file__)), "data")

MARKER = (0x2A, 0x2A)

BIG5_TRAILS = list(range(0x40, 0x7F)) + list(range(0xA1, 0xFF))
BIG5_LEADS = list(range(0xA1, 0xFF))
SJIS_TRAILS = list(range(0x40, 0x7F)) + list(range(0x80, 0xFD))
SJIS_LEADS = list(range(0x81, 0xA0)) + list(range(0xE0, 0xEB)) + [0xED, 0xEE]
USER_CODES = ([0xEB00 | t for t in range(0x9F, 0xFD)] +
              [0xEC00 | t for t in list(range(0x40, 0x7F)) + list(range(0x80, 0x9F))])

BIG5_CODES = [(l << 8) | t for l in BIG5_LEADS for t in BIG5_TRAILS]
SJIS_CODES = [(l << 8) | t for l in SJIS_LEADS for t in SJIS_TRAILS]

EXT_FIRST, EXT_LAST = 0xC6A1, 0xC8FE


def h(code):
    return "0x%04X" % code


def cell_text(cell):
    if cell == MARKER:
        return '"**"'
    return "0x%02X%02X" % cell


def nfc(s):
    return unicodedata.normalize("NFC", s)


class Errors:
    def __init__(self):
        self.items = []

    def add(self, msg):
        self.items.append(msg)

    def expect(self, what, got, want, cells=()):
        if got != want:
            msg = "%s: got %s, expected %s" % (what, got, want)
            cells = list(cells)
            if cells:
                shown = ", ".join(cells[:40])
                if len(cells) > 40:
                    shown += ", ... (%d in all)" % len(cells)
                msg += "\n    cells: " + shown
            self.add(msg)


ERR = Errors()


def fail_now():
    if ERR.items:
        sys.stderr.write("gen_tables.py: %d check(s) failed:\n" % len(ERR.items))
        for m in ERR.items:
            sys.stderr.write("  - " + m + "\n")
        sys.exit(1)


# ---------------------------------------------------------------- data files

def read_data(name, nfields):
    """Yields (line number, fields) of a data file.

    A line holds whitespace-separated fields; '#' after whitespace (or at the
    start of a line) begins a comment. The first field is a code 0xHHHH.
    """
    path = os.path.join(DATA_DIR, name)
    with open(path, encoding="utf-8") as f:
        for no, raw in enumerate(f, 1):
            line = raw.rstrip("\n")
            if line.startswith("#"):
                continue
            cut = line.find(" #")
            if cut >= 0:
                line = line[:cut]
            fields = line.split()
            if not fields:
                continue
            where = "%s:%d" % (name, no)
            if len(fields) != nfields:
                ERR.add("%s: expected %d fields, found %d" % (where, nfields, len(fields)))
                continue
            try:
                code = parse_code(fields[0])
            except ValueError:
                ERR.add("%s: bad code %r" % (where, fields[0]))
                continue
            yield where, code, fields[1:]


def parse_code(text):
    if not (text.startswith("0x") and len(text) == 6):
        raise ValueError(text)
    return int(text[2:], 16)


def parse_char(text):
    """A character field: one character, or '-' for none."""
    if text == "-":
        return None
    if len(text) != 1:
        raise ValueError(text)
    return text


def parse_value(text):
    """A cell field: 0xHHHH (two bytes), ** (the marker) or one character."""
    if text == "**":
        return ("cell", MARKER)
    if text.startswith("0x"):
        code = parse_code(text)
        return ("cell", (code >> 8, code & 0xFF))
    if len(text) == 1:
        return ("char", text)
    raise ValueError(text)


# ---------------------------------------------------------------- readings

def decode(code, codec):
    try:
        return bytes([code >> 8, code & 0xFF]).decode(codec)
    except UnicodeDecodeError:
        return None


# Readings of the two code pages that some cells depend on; other published
# mappings differ from these in places.
PINNED_CP950 = {0xA1D0: 0xFF0D, 0xA1E3: 0xFF5E, 0xA1FC: 0x2225, 0xA240: 0xFF3C,
                0xA244: 0xFFE5, 0xA246: 0xFFE0, 0xA247: 0xFFE1, 0xA3E1: 0x20AC}
PINNED_CP932 = {0x815F: 0xFF3C, 0x8160: 0xFF5E, 0x8161: 0x2225, 0x817C: 0xFF0D,
                0x818F: 0xFFE5, 0x8191: 0xFFE0, 0x8192: 0xFFE1}


def check_pinned():
    for table, codec in ((PINNED_CP950, "cp950"), (PINNED_CP932, "cp932")):
        for code, cp in sorted(table.items()):
            got = decode(code, codec)
            if got is None or len(got) != 1 or ord(got) != cp:
                ERR.add("%s reads %s as %r, expected U+%04X" % (codec, h(code), got, cp))


def big5_has_no_char(code):
    """BIG5 codes of the grid that stand for no character."""
    return (0xA3C0 <= code <= 0xA3E0 or 0xA3E2 <= code <= 0xA3FE or
            code >= 0xFA40 or code == 0xC8FE)


def load_extension_area():
    ext = {}
    for where, code, (ch,) in read_data("big5_extension_area.txt", 2):
        try:
            ext[code] = parse_char(ch)
        except ValueError:
            ERR.add("%s: bad character %r" % (where, ch))
    want = [c for c in BIG5_CODES if EXT_FIRST <= c <= EXT_LAST]
    ERR.expect("extension area codes", sorted(ext), want)
    return ext


def build_big5_source(ext):
    """BIG5 code -> character (None where the code has no character)."""
    src = {}
    for code in BIG5_CODES:
        if EXT_FIRST <= code <= EXT_LAST:
            ch = ext.get(code)
        elif big5_has_no_char(code):
            ch = None
        else:
            ch = decode(code, "cp950")
            if ch is None:
                ERR.add("cp950 has no character for %s" % h(code))
        if code == 0xC8FE and ch is not None:
            ERR.add("0xC8FE must have no character")
        src[code] = nfc(ch) if ch is not None else None
    return src


def sjis_target_category(code):
    """Codes that the base rule may write, by preference (lower is first)."""
    lead = code >> 8
    if 0x8740 <= code <= 0x879C:
        return 0  # NEC row 13
    if 0x81 <= lead <= 0x84 or 0x88 <= lead <= 0x9F or 0xE0 <= lead <= 0xEA:
        return 1  # JIS X 0208
    if 0xED40 <= code <= 0xEEFC:
        return 2  # NEC-selected IBM extension
    return None


def build_sjis_source():
    """SJIS code -> character for the rows of SjisToBig5Table."""
    src = {}
    for code in SJIS_CODES:
        lead = code >> 8
        ch = decode(code, "cp932")
        if lead in (0x85, 0x86):
            if ch is not None:
                ERR.add("cp932 unexpectedly reads %s as %r" % (h(code), ch))
            ch = None
        elif lead == 0x87 and not (0x8740 <= code <= 0x879C):
            ch = None
        src[code] = nfc(ch) if ch is not None else None
    return src


def build_sjis_targets(sjis_src):
    """character -> list of (category, code) of the target code set."""
    targets = {}
    for code, ch in sjis_src.items():
        if ch is None:
            continue
        cat = sjis_target_category(code)
        if cat is not None:
            targets.setdefault(ch, []).append((cat, code))
    return targets


def step3_code(targets, ch):
    """The SJIS code the base rule gives a character, or None."""
    cands = targets.get(nfc(ch))
    if not cands:
        return None
    best = min(c for c, _ in cands)
    codes = [code for c, code in cands if c == best]
    if len(codes) != 1:
        ERR.add("character %r has %d SJIS codes of one kind: %s"
                % (ch, len(codes), ", ".join(h(c) for c in codes)))
    return codes[0]


# ---------------------------------------------------------------- BIG5 -> SJIS

BIG5_LISTS = [
    # file, class name, expected entries
    ("big5_box_pieces.txt", "box pieces", 62),
    ("big5_symbol_folds.txt", "symbol folds", 88),
    ("big5_extension_folds.txt", "extension-area folds", 16),
    ("big5_jis1978.txt", "1978 JIS positions", 20),
    ("big5_kanji_folds_present.txt", "kanji folds, target has the character", 30),
    ("big5_kanji_folds_lacking.txt", "kanji folds, target lacks the character", 173),
    ("big5_single_byte_pairs.txt", "single-byte pairs", 6),
    ("big5_markers.txt", "markers, target has the character", 6),
]

# The symbol folds that replace a character SJIS has.
SYMBOL_FOLDS_OVER_TARGET = [0xA144, 0xA1A9, 0xA1AC, 0xA258]
# The one extension-area fold that replaces a character SJIS has.
EXT_FOLDS_OVER_TARGET = [0xC6CA]


def load_user_area(big5_src):
    """Returns (user code -> BIG5 code, list of extra (BIG5, user code))."""
    by_char = {}
    for code, ch in big5_src.items():
        if ch is not None:
            by_char.setdefault(ch, []).append(code)
    assign = {}
    for where, code, (ch,) in read_data("user_area.txt", 2):
        codes = by_char.get(nfc(ch), [])
        if len(codes) != 1:
            ERR.add("%s: %r has %d BIG5 codes, expected one" % (where, ch, len(codes)))
            continue
        if code in assign:
            ERR.add("%s: %s assigned twice" % (where, h(code)))
        assign[code] = codes[0]
    ERR.expect("user-defined codes assigned", sorted(assign), USER_CODES)
    extra = []
    for where, code, (ch, val) in read_data("user_area_extra.txt", 3):
        if big5_src.get(code) != nfc(ch):
            ERR.add("%s: %s stands for %r, not %r" % (where, h(code), big5_src.get(code), ch))
        kind, v = parse_value(val)
        user = (v[0] << 8) | v[1]
        if kind != "cell" or user not in assign:
            ERR.add("%s: %s is not an assigned user-defined code" % (where, val))
            continue
        extra.append((code, user))
    return assign, extra


def build_big5_to_sjis(big5_src, targets, assign, extra):
    table = {}
    klass = {}

    def put(code, cell, name, where):
        if code in table:
            ERR.add("%s: %s is listed twice (also in %s)" % (where, h(code), klass[code]))
            return
        table[code] = cell
        klass[code] = name

    for user, b5 in assign.items():
        put(b5, (user >> 8, user & 0xFF), "user area", "user_area.txt")
    for b5, user in extra:
        put(b5, (user >> 8, user & 0xFF), "user area", "user_area_extra.txt")

    entries = {}
    for fname, name, want in BIG5_LISTS:
        got = []
        for where, code, (ch, val) in read_data(fname, 3):
            if big5_src.get(code) is None or big5_src[code] != nfc(ch):
                ERR.add("%s: %s stands for %r, not %r" % (where, h(code), big5_src.get(code), ch))
            try:
                kind, v = parse_value(val)
            except ValueError:
                ERR.add("%s: bad cell %r" % (where, val))
                continue
            if kind == "char":
                sc = step3_code(targets, v)
                if sc is None:
                    ERR.add("%s: %r has no SJIS code" % (where, v))
                    continue
                v = (sc >> 8, sc & 0xFF)
            put(code, v, name, where)
            got.append(code)
        entries[name] = got
        ERR.expect("entries of " + fname, len(got), want)

    base_code = base_nochar = base_lacks = 0
    lacks_cells = []
    for code in BIG5_CODES:
        if code in table:
            continue
        ch = big5_src[code]
        if ch is None:
            table[code], klass[code] = MARKER, "no character"
            base_nochar += 1
            continue
        sc = step3_code(targets, ch)
        if sc is None:
            table[code], klass[code] = MARKER, "no target"
            base_lacks += 1
        else:
            table[code], klass[code] = (sc >> 8, sc & 0xFF), "base"
            base_code += 1

    # Class counts.
    ERR.expect("BIG5->SJIS base rule, a target code", base_code, 6079)
    ERR.expect("BIG5->SJIS base rule, marker: code without character", base_nochar, 848)
    ERR.expect("BIG5->SJIS base rule, marker: character without target", base_lacks, 7240)
    user_cells = [c for c in BIG5_CODES if klass[c] == "user area"]
    ERR.expect("BIG5->SJIS user-defined cells", len(user_cells), 190)
    listed = [c for c in BIG5_CODES if klass[c] not in ("base", "no character", "no target")]
    ERR.expect("BIG5->SJIS listed cells", len(listed), 591)
    markers = [c for c in BIG5_CODES if table[c] == MARKER]
    ERR.expect("BIG5->SJIS marker cells", len(markers), 8094)

    # What the lists say of their own entries.
    def has_target(code):
        return step3_code(targets, big5_src[code]) is not None

    ERR.expect("symbol folds over a character SJIS has",
               [c for c in entries["symbol folds"] if has_target(c)], SYMBOL_FOLDS_OVER_TARGET)
    ERR.expect("extension-area folds over a character SJIS has",
               [c for c in entries["extension-area folds"] if has_target(c)], EXT_FOLDS_OVER_TARGET)
    for name, want in (("kanji folds, target has the character", True),
                       ("kanji folds, target lacks the character", False),
                       ("markers, target has the character", True),
                       ("1978 JIS positions", True)):
        wrong = [h(c) for c in entries[name] if has_target(c) != want]
        ERR.expect(name + ": entries contrary to the list's rule", len(wrong), 0, wrong)
    for name in ("kanji folds, target has the character", "symbol folds"):
        same = [h(c) for c in entries[name]
                if has_target(c) and table[c] == split(step3_code(targets, big5_src[c]))]
        ERR.expect(name + ": entries equal to the base rule", len(same), 0, same)
    for c in entries["markers, target has the character"]:
        if table[c] != MARKER:
            ERR.add("%s should hold the marker" % h(c))
    # The 1978 JIS kanji: their present-day codes are never written.
    used = set(table.values())
    for c in entries["1978 JIS positions"]:
        now = split(step3_code(targets, big5_src[c]))
        if now in used:
            holders = [h(b) for b in BIG5_CODES if table[b] == now]
            ERR.add("%s (code of the 1978 JIS kanji at %s) is written by %s"
                    % (cell_text(now), h(c), ", ".join(holders)))

    # The user-defined area.
    b5s = list(assign.values())
    ERR.expect("distinct BIG5 codes of the user-defined area", len(set(b5s)), 188)
    first = [c for c in b5s if 0xA440 <= c <= 0xC67E]
    second = [c for c in b5s if 0xC940 <= c <= 0xF9D5]
    ERR.expect("user-defined area, first-level hanzi", len(first), 180)
    ERR.expect("user-defined area, second-level hanzi", len(second), 8)
    cp932_chars = set()
    for lead in range(0x81, 0x100):
        for trail in range(0x40, 0x100):
            ch = decode((lead << 8) | trail, "cp932")
            if ch is not None:
                cp932_chars.add(nfc(ch))
    in_cp932 = [h(c) for c in b5s if big5_src[c] in cp932_chars]
    ERR.expect("user-defined area characters that cp932 has", len(in_cp932), 0, in_cp932)
    reached = {}
    for c in BIG5_CODES:
        if table[c][0] in (0xEB, 0xEC):
            reached.setdefault((table[c][0] << 8) | table[c][1], []).append(c)
    ERR.expect("user-defined codes reached", sorted(reached), USER_CODES)
    twice = sorted(u for u, bs in reached.items() if len(bs) != 1)
    ERR.expect("user-defined codes reached twice", [h(u) for u in twice], ["0xEBC6", "0xEBDC"])
    for user, b5 in assign.items():
        if table[b5] != split(user):
            ERR.add("%s (user code %s) holds %s" % (h(b5), h(user), cell_text(table[b5])))

    # What a cell may hold: a code of the target set, a box piece, a
    # user-defined code, two single-byte characters, or the marker.
    target_codes = {code for cands in targets.values() for _, code in cands}
    pairs, strays = [], []
    for c in BIG5_CODES:
        v = table[c]
        code = (v[0] << 8) | v[1]
        if v == MARKER or code in target_codes or 0x86A2 <= code <= 0x86ED:
            continue
        if v[0] in (0xEB, 0xEC) and code in assign:
            continue
        if v[1] < 0x80 and (v[0] < 0x80 or 0xA1 <= v[0] <= 0xDF):
            pairs.append(h(c))
        else:
            strays.append(h(c))
    ERR.expect("Big5ToSjisTable cells holding two single-byte characters", len(pairs), 6, pairs)
    ERR.expect("Big5ToSjisTable cells outside the SJIS codes written", len(strays), 0, strays)

    check_invariants("Big5ToSjisTable", [(h(c), table[c]) for c in BIG5_CODES])
    return table, klass


def split(code):
    return (code >> 8, code & 0xFF)


# ---------------------------------------------------------------- SJIS -> BIG5

SJIS_LISTS = [
    ("sjis_box_pieces.txt", "A", 76),
    ("sjis_markers.txt", "B", 66),
    ("sjis_other_char.txt", "C", 45),
    ("sjis_variant_folds.txt", "D", 501),
]

# Characters with two BIG5 codes that SJIS reaches: the code taken first.
TWO_CODES = {0xC6DE: 0xA1B2, 0xC6DF: 0xC969, 0xC6E0: 0xC8C5, 0xC8D1: 0xC8EF,
             0xA451: 0xA2CC, 0xA4CA: 0xA2CE, 0xA461: 0xC94A, 0xC8AA: 0xA261,
             0xC8C4: 0xB5AE, 0xC8BB: 0xD34E}

# Variant folds by SJIS lead byte.
FOLDS_BY_LEAD = {
    0x81: 10, 0x88: 10, 0x89: 34, 0x8A: 28, 0x8B: 22, 0x8C: 34, 0x8D: 13,
    0x8E: 20, 0x8F: 27, 0x90: 26, 0x91: 35, 0x92: 21, 0x93: 23, 0x94: 20,
    0x95: 15, 0x96: 12, 0x97: 25, 0x98: 13, 0x99: 23, 0x9A: 6, 0x9B: 9,
    0x9C: 6, 0x9D: 4, 0x9E: 3, 0x9F: 4, 0xE0: 5, 0xE1: 3, 0xE2: 7, 0xE3: 8,
    0xE4: 3, 0xE5: 3, 0xE6: 2, 0xE7: 2, 0xE8: 9, 0xE9: 2, 0xEA: 3, 0xED: 2,
    0xEE: 9,
}


def big5_preference(code):
    """Order in which BIG5 codes of one character are taken."""
    if EXT_FIRST <= code <= EXT_LAST:
        return (0, code)
    if 0xA440 <= code <= 0xC67E:
        return (1, code)
    if 0xC940 <= code <= 0xF9D5:
        return (2, code)
    return (3, code)


def box_piece_shape(code):
    if 0x86A2 <= code <= 0x86ED:
        return chr(0x2500 + code - 0x86A2)
    return None


def build_sjis_to_big5(sjis_src, big5_src, b2s):
    by_char = {}
    for code in BIG5_CODES:
        ch = big5_src[code]
        if ch is not None:
            by_char.setdefault(ch, []).append(code)

    def rule(code):
        ch = sjis_src[code]
        if ch is None:
            return None, "no character"
        codes = by_char.get(ch)
        if not codes:
            return None, "no BIG5"
        return min(codes, key=big5_preference), "code"

    table = {}
    klass = {}
    entries = {}
    for fname, name, want in SJIS_LISTS:
        got = []
        for where, code, (ch, val) in read_data(fname, 3):
            if code not in sjis_src:
                ERR.add("%s: %s is not a code of SjisToBig5Table" % (where, h(code)))
                continue
            reading = sjis_src[code] if name != "A" else box_piece_shape(code)
            if reading is None or reading != nfc(ch):
                ERR.add("%s: %s stands for %r, not %r" % (where, h(code), reading, ch))
            try:
                kind, v = parse_value(val)
            except ValueError:
                ERR.add("%s: bad cell %r" % (where, val))
                continue
            if kind == "char":
                codes = by_char.get(nfc(v), [])
                if len(codes) != 1:
                    ERR.add("%s: %r has %d BIG5 codes, expected one" % (where, v, len(codes)))
                    continue
                v = split(codes[0])
            if code in table:
                ERR.add("%s: %s is listed twice (also in list %s)" % (where, h(code), klass[code]))
                continue
            table[code], klass[code] = v, name
            got.append(code)
        entries[name] = got
        ERR.expect("entries of " + fname, len(got), want)

    rule_code = rule_nochar = rule_nobig5 = 0
    multi = {}
    for code in SJIS_CODES:
        ch = sjis_src[code]
        if ch is not None and len(by_char.get(ch, [])) > 1 and code not in table:
            codes = sorted(by_char[ch], key=big5_preference)
            multi[codes[0]] = codes[1:]
        if code in table:
            continue
        b5, why = rule(code)
        if b5 is None:
            table[code] = MARKER
            if why == "no character":
                rule_nochar += 1
            else:
                rule_nobig5 += 1
        else:
            table[code] = split(b5)
            rule_code += 1
        klass[code] = "rule"

    ERR.expect("SJIS->BIG5 rule cells", rule_code + rule_nochar + rule_nobig5, 7584)
    ERR.expect("SJIS->BIG5 rule, same character", rule_code, 6059)
    ERR.expect("SJIS->BIG5 rule, marker: code without character", rule_nochar, 860)
    ERR.expect("SJIS->BIG5 rule, marker: character BIG5 lacks", rule_nobig5, 665)
    bad_multi = {h(k): [h(x) for x in v] for k, v in multi.items()
                 if len(v) != 1 or TWO_CODES.get(k) != v[0]}
    missing = [h(k) for k in TWO_CODES if k not in multi]
    ERR.expect("characters with two BIG5 codes (rule cells)", (bad_multi, missing), ({}, []))
    markers = [c for c in SJIS_CODES if table[c] == MARKER]
    ERR.expect("SJIS->BIG5 marker cells", len(markers), 1591)
    ERR.expect("SJIS->BIG5 code cells", len(SJIS_CODES) - len(markers), 6681)

    # What the lists say of their own entries.
    wrong = [h(c) for c in entries["A"] if not 0x86A2 <= c <= 0x86ED]
    ERR.expect("list A entries outside 0x86A2..0x86ED", len(wrong), 0, wrong)
    wrong = [h(c) for c in entries["B"] if table[c] != MARKER or rule(c)[1] != "code"]
    ERR.expect("list B entries not markers over a BIG5 character", len(wrong), 0, wrong)
    wrong = [h(c) for c in entries["C"] if rule(c)[1] != "code" or split(rule(c)[0]) == table[c]]
    ERR.expect("list C entries not another character over a BIG5 one", len(wrong), 0, wrong)
    wrong = [h(c) for c in entries["D"] if rule(c)[1] != "no BIG5" or table[c] == MARKER]
    ERR.expect("list D entries not folds of a character BIG5 lacks", len(wrong), 0, wrong)
    by_lead = {}
    for c in entries["D"]:
        by_lead[c >> 8] = by_lead.get(c >> 8, 0) + 1
    ERR.expect("list D folds by lead byte", by_lead, FOLDS_BY_LEAD)
    groups = [0, 0, 0, 0]
    for c in entries["D"]:
        if c >> 8 == 0x81:
            groups[0] += 1
        elif 0x889F <= c <= 0x9872:
            groups[1] += 1
        elif 0x989F <= c <= 0xEAA4:
            groups[2] += 1
        elif 0xED40 <= c <= 0xEEFC:
            groups[3] += 1
    ERR.expect("list D folds: row 0x81, level 1, level 2, IBM extension", groups, [10, 375, 105, 11])

    # Every code written must be a BIG5 code with a character.
    wrong = [h(c) for c in SJIS_CODES if table[c] != MARKER and
             big5_src.get((table[c][0] << 8) | table[c][1]) is None]
    ERR.expect("SJIS->BIG5 cells that are not BIG5 characters", len(wrong), 0, wrong)
    wrong = [h(c) for c in SJIS_CODES if table[c] != MARKER and not 0xA1 <= table[c][0] <= 0xF9]
    ERR.expect("SJIS->BIG5 cells with a lead byte outside 0xA1..0xF9", len(wrong), 0, wrong)

    # Round trips SJIS -> BIG5 -> SJIS.
    back = [c for c in SJIS_CODES if table[c] != MARKER and
            b2s[(table[c][0] << 8) | table[c][1]] == split(c)]
    ERR.expect("SJIS codes that come back unchanged through BIG5", len(back), 6204)

    check_invariants("SjisToBig5Table", [(h(c), table[c]) for c in SJIS_CODES])
    single = [h(c) for c in SJIS_CODES if table[c] != MARKER and
              (table[c][0] < 0x80 and table[c][1] < 0x80)]
    ERR.expect("SjisToBig5Table cells holding two single bytes", len(single), 0, single)
    return table


# ---------------------------------------------------------------- half-width katakana

KANA_FIRST, KANA_LAST = 0xA1, 0xDF
VOICED_MARK, SEMI_VOICED_MARK = 0xDE, 0xDF
# NFKC takes the two half-width marks to the combining marks U+3099 and
# U+309A; standing alone they are written as the spacing marks of JIS X 0208.
SPACING_MARKS = {"\u3099": "\u309B", "\u309A": "\u309C"}


def jis_code(ch):
    """The SJIS code of a character of JIS X 0208 (lead 0x81-0x9F or
    0xE0-0xEA), or None."""
    try:
        b = ch.encode("cp932")
    except UnicodeEncodeError:
        return None
    if len(b) != 2 or not (0x81 <= b[0] <= 0x9F or 0xE0 <= b[0] <= 0xEA):
        return None
    return (b[0] << 8) | b[1]


def build_half_width_kana(s2b):
    """The full-width counterpart of each half-width katakana (its NFKC
    form), and the one character a kana with a following voiced or
    semi-voiced mark stands for, where JIS X 0208 has it; as SJIS codes,
    which the converter looks up in SjisToBig5Table."""
    full = []
    for b in range(KANA_FIRST, KANA_LAST + 1):
        half = bytes([b]).decode("cp932")
        ch = unicodedata.normalize("NFKC", half)
        ch = SPACING_MARKS.get(ch, ch)
        code = jis_code(ch) if len(ch) == 1 else None
        if code is None:
            ERR.add("half-width 0x%02X (U+%04X) has no full-width code" % (b, ord(half)))
            full.append((0, 0))
            continue
        if s2b[code] == MARKER:
            ERR.add("half-width 0x%02X: its full-width %s has no BIG5 cell" % (b, h(code)))
        full.append(split(code))
    marked = []
    for mark in (VOICED_MARK, SEMI_VOICED_MARK):
        for b in range(KANA_FIRST, KANA_LAST + 1):
            ch = nfc(unicodedata.normalize("NFKC", bytes([b, mark]).decode("cp932")))
            code = jis_code(ch) if len(ch) == 1 else None
            marked.append(split(code) if code is not None else (0, 0))
    ERR.expect("half-width katakana", len(full), 63)
    combined = [h(KANA_FIRST + i % 63) for i, v in enumerate(marked) if v != (0, 0)]
    ERR.expect("half-width katakana with a mark that make one character",
               len(combined), 26, combined)
    return full, marked


# ---------------------------------------------------------------- kinds

# What a cell writes, for the converters' counts.
KIND_SAME, KIND_FOLDED, KIND_UNMAPPED, KIND_USER = 0, 1, 2, 3


def build_cell_kinds(big5_src, sjis_src, assign, b2s, s2b):
    """The kind of every cell of both grids: the same character on the
    other side, another one (folded by the lists), none (the marker), or,
    in Big5ToSjisTable, a PC-98 user-defined code for the same character.
    A user-area cell is read as written with -u; without it the converter
    takes its fallbacks as folded and the rest as unmapped."""
    def sjis_char(code):
        if code in assign:
            return big5_src[assign[code]]
        return box_piece_shape(code) or sjis_src.get(code)

    def same(a, b):
        return a is not None and b is not None and nfc(a) == nfc(b)

    def sjis_cell_text(cell):
        if cell[0] in SJIS_LEADS or cell[0] in (0xEB, 0xEC):
            return sjis_char((cell[0] << 8) | cell[1])
        if all(b < 0x80 for b in cell):
            return bytes(cell).decode("ascii")
        return None

    def big5_kind(code):
        cell = b2s[code]
        if cell == MARKER:
            return KIND_UNMAPPED
        if cell[0] in (0xEB, 0xEC):
            return KIND_USER if same(big5_src[code], sjis_char((cell[0] << 8) | cell[1])) \
                else KIND_FOLDED
        return KIND_SAME if same(big5_src[code], sjis_cell_text(cell)) else KIND_FOLDED

    def sjis_kind(code):
        cell = s2b[code]
        if cell == MARKER:
            return KIND_UNMAPPED
        return KIND_SAME if same(sjis_char(code), big5_src.get((cell[0] << 8) | cell[1])) \
            else KIND_FOLDED

    b2s_kinds = {c: big5_kind(c) for c in BIG5_CODES}
    s2b_kinds = {c: sjis_kind(c) for c in SJIS_CODES}
    ERR.expect("BIG5 codes written as user-defined codes with -u",
               sum(1 for k in b2s_kinds.values() if k == KIND_USER), 188)
    return b2s_kinds, s2b_kinds


def format_kinds(name, size_expr, rows):
    out = ["const unsigned char %s[%s] = {" % (name, size_expr)]
    for label, kinds in rows:
        out.append("// " + label)
        for i in range(0, len(kinds), 40):
            out.append(",".join(str(k) for k in kinds[i:i + 40]) + ",")
    out.append("};")
    return out


# ---------------------------------------------------------------- Windows extension

# The IBM extension of code page 932: 0xFA40..0xFC4B, every code with a
# character. Each is a character that Shift-JIS also has within
# 0x8140..0xEEFC, as the PC-98 reads it; the converter writes it as the
# cell of that code.
IBM_EXT_FIRST, IBM_EXT_LAST = 0xFA40, 0xFC4B
IBM_EXT_CODES = [(l << 8) | t for l in (0xFA, 0xFB, 0xFC) for t in SJIS_TRAILS
                 if IBM_EXT_FIRST <= ((l << 8) | t) <= IBM_EXT_LAST]


def counterpart_preference(code):
    """Where the same character is looked for, in order: JIS X 0208, NEC
    row 13, the NEC-selected IBM extension; None for other codes."""
    lead = code >> 8
    if 0x81 <= lead <= 0x84 or 0x88 <= lead <= 0x9F or 0xE0 <= lead <= 0xEA:
        return 0
    if 0x8740 <= code <= 0x879C:
        return 1
    if 0xED40 <= code <= 0xEEFC:
        return 2
    return None


def build_ibm_extension(sjis_src):
    """The SJIS code within 0x8140..0xEEFC of each IBM extension code's
    character (a compatibility ideograph counting as its unified
    ideograph, as in the base rule)."""
    by_char = {}
    for code, ch in sjis_src.items():
        pref = counterpart_preference(code)
        if ch is not None and pref is not None:
            by_char.setdefault(ch, []).append((pref, code))
    counterparts, lacking, prefs = [], [], [0, 0, 0]
    for code in IBM_EXT_CODES:
        ch = decode(code, "cp932")
        cands = by_char.get(nfc(ch)) if ch is not None else None
        if not cands:
            lacking.append(h(code))
            counterparts.append((0, 0))
            continue
        best = min(cands)
        if sum(1 for p, _ in cands if p == best[0]) != 1:
            ERR.add("%s (%r) has several codes of one kind" % (h(code), ch))
        prefs[best[0]] += 1
        counterparts.append(split(best[1]))
    ERR.expect("IBM extension codes", len(IBM_EXT_CODES), 388)
    ERR.expect("IBM extension codes without a counterpart", len(lacking), 0, lacking)
    ERR.expect("IBM extension counterparts: JIS X 0208, NEC row 13, NEC-selected",
               prefs, [22, 13, 353])
    return counterparts


def check_invariants(name, cells):
    bad_marker = [c for c, v in cells if (v[0] == 0x2A) != (v[1] == 0x2A)]
    ERR.expect(name + " cells with 0x2A in one byte only", len(bad_marker), 0, bad_marker)
    bad_byte = [c for c, v in cells if v != MARKER and
                any(b < 0x40 or b > 0xFE or b == 0x7F for b in v)]
    ERR.expect(name + " cells with a byte outside 0x40..0xFE or 0x7F", len(bad_byte), 0, bad_byte)


# ---------------------------------------------------------------- output

def format_table(name, size_expr, rows):
    out = ["const CodeCell %s[%s] = {" % (name, size_expr)]
    for label, cells in rows:
        out.append("// " + label)
        for i in range(0, len(cells), 8):
            out.append("".join("{0x%02X,0x%02X}," % v for v in cells[i:i + 8]))
    out.append("};")
    return out


def render(b2s, s2b, user, kana, kinds, ibm):
    version = "%d.%d.%d" % sys.version_info[:3]
    lines = [
        "// Generated by tables/gen_tables.py from tables/data/. DO NOT EDIT.",
        "// Regenerate: python3 tables/gen_tables.py --out tables/mapping_tables.cc",
        "// Code page readings: Python %s cp950/cp932 codecs, Unicode %s."
        % (version, unicodedata.unidata_version),
        "// clang-format off",
        "",
        '#include "tables/mapping_tables.h"',
        "",
        "namespace zanver {",
        "",
    ]
    rows = [("lead 0x%02X" % l, [b2s[(l << 8) | t] for t in BIG5_TRAILS]) for l in BIG5_LEADS]
    lines += format_table("Big5ToSjisTable", "94 * 157", rows)
    lines.append("")
    rows = [("lead 0x%02X" % l, [s2b[(l << 8) | t] for t in SJIS_TRAILS]) for l in SJIS_LEADS]
    lines += format_table("SjisToBig5Table", "44 * 188", rows)
    lines.append("")
    rows = [("lead 0xEB: 0xEB9F..0xEBFC", [split(user[c]) for c in USER_CODES[:94]]),
            ("lead 0xEC: 0xEC40..0xEC7E, 0xEC80..0xEC9E", [split(user[c]) for c in USER_CODES[94:]])]
    lines += format_table("UserCharTable", "2 * 94", rows)
    lines.append("")
    full, marked = kana
    lines += format_table("HalfWidthKanaTable", "63", [("0xA1..0xDF", full)])
    lines.append("")
    rows = [("0xA1..0xDF followed by 0xDE", marked[:63]),
            ("0xA1..0xDF followed by 0xDF", marked[63:])]
    lines += format_table("MarkedKanaTable", "2 * 63", rows)
    lines.append("")
    b2s_kinds, s2b_kinds = kinds
    rows = [("lead 0x%02X" % l, [b2s_kinds[(l << 8) | t] for t in BIG5_TRAILS])
            for l in BIG5_LEADS]
    lines += format_kinds("Big5ToSjisKinds", "94 * 157", rows)
    lines.append("")
    rows = [("lead 0x%02X" % l, [s2b_kinds[(l << 8) | t] for t in SJIS_TRAILS])
            for l in SJIS_LEADS]
    lines += format_kinds("SjisToBig5Kinds", "44 * 188", rows)
    lines.append("")
    rows = [("0xFA40..0xFAFC", ibm[:188]), ("0xFB40..0xFBFC", ibm[188:376]),
            ("0xFC40..0xFC4B", ibm[376:])]
    lines += format_table("IbmExtensionTable", "388", rows)
    lines += ["", "}  // namespace zanver"]
    return "\n".join(lines) + "\n"


def main():
    ap = argparse.ArgumentParser(description="Build ZANVER's conversion tables.")
    g = ap.add_mutually_exclusive_group(required=True)
    g.add_argument("--out", help="write the C++ source to this file")
    g.add_argument("--check", help="fail unless this file equals the generated source")
    args = ap.parse_args()

    check_pinned()
    ext = load_extension_area()
    fail_now()
    big5_src = build_big5_source(ext)
    sjis_src = build_sjis_source()
    targets = build_sjis_targets(sjis_src)
    assign, extra = load_user_area(big5_src)
    fail_now()
    b2s, _ = build_big5_to_sjis(big5_src, targets, assign, extra)
    fail_now()
    s2b = build_sjis_to_big5(sjis_src, big5_src, b2s)
    ERR.expect("UserCharTable cells", len(assign), 188)
    check_invariants("UserCharTable", [(h(u), split(b)) for u, b in sorted(assign.items())])
    fail_now()

    kana = build_half_width_kana(s2b)
    fail_now()
    kinds = build_cell_kinds(big5_src, sjis_src, assign, b2s, s2b)
    fail_now()

    ibm = build_ibm_extension(sjis_src)
    fail_now()

    text = render(b2s, s2b, assign, kana, kinds, ibm)
    if args.out:
        with open(args.out, "w", encoding="ascii", newline="\n") as f:
            f.write(text)
        return 0
    with open(args.check, encoding="ascii", newline="") as f:
        if f.read() != text:
            sys.stderr.write("gen_tables.py: %s differs from the generated tables\n" % args.check)
            return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
