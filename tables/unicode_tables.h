#ifndef ZANVER_TABLES_UNICODE_TABLES_H
#define ZANVER_TABLES_UNICODE_TABLES_H

// The two codes read as Unicode, and Unicode written back as the two codes.
//
// The readings are the program's own, the ones its screen shows
// (tables/display_chars.h): BIG5 as code page 950 reads it, with the
// extension area 0xC6A1..0xC8FE as ZANVER reads it; Shift-JIS as the PC-98
// has it (JIS X 0208, NEC row 13, the box pieces 0x86A2..0x86ED as
// U+2500..U+254B, the NEC-selected IBM extension), the Windows IBM
// extension 0xFA40..0xFC4B as code page 932 reads it, and the PC-98
// user-defined codes as the hanzi -u writes them for (only when asked).
//
// The inverse lookups give, for a code point, the cell that reads as it.
// Where several cells read as one code point, one of them is chosen:
//   BIG5: a code outside the extension area 0xC6A1..0xC8FE first (every
//     BIG5 reader reads it), then a hanzi (0xA440..0xC67E, 0xC940..0xF9D5)
//     before a symbol, then the lower code.
//   Shift-JIS: JIS X 0208 first, then NEC row 13, then the PC-98 box
//     pieces, then the NEC-selected IBM extension 0xED40..0xEEFC; never a
//     Windows lead byte 0xF0..0xFC, which a PC-98 lacks.
// The cells not chosen are the only ones that do not come back unchanged
// through reading and writing; tables/gen_unicode.py lists them.
//
// Generated data: tables/unicode_tables.cc, by tables/gen_unicode.py.

#include "tables/code_cell.h"
#include "tables/display_chars.h"
#include "tables/mapping_tables.h"

namespace zanver {

// No cell: both bytes 0. A cell with `second` 0 and `first` not 0 is one
// byte (the half-width katakana 0xA1..0xDF of Shift-JIS); any other cell is
// a double-byte code, lead byte first.
constexpr CodeCell NO_CELL = {0, 0};

inline bool is_no_cell(CodeCell c) { return c.first == 0 && c.second == 0; }
inline bool is_single_byte_cell(CodeCell c) {
  return c.first != 0 && c.second == 0;
}

// ---- Readings: 0 where the code stands for no character. ----------------

// A single byte where a character starts: U+0000..U+007F as themselves;
// for Shift-JIS the half-width katakana 0xA1..0xDF as U+FF61..U+FF9F;
// every other byte 0.
inline char32_t big5_byte_reading(unsigned b) { return b < 0x80 ? b : 0; }
inline char32_t sjis_byte_reading(unsigned b) {
  if (b < 0x80) return b;
  return b >= 0xA1 && b <= 0xDF ? 0xFF61 + (b - 0xA1) : 0;
}

// A BIG5 pair: lead 0xA1..0xFE, trail 0x40..0x7E or 0xA1..0xFE; any other
// pair gives 0. Three readings lie beyond the BMP (0xC87A, 0xC87C, 0xC8A4).
inline char32_t big5_reading(unsigned lead, unsigned trail) {
  if (lead < 0xA1 || lead > 0xFE) return 0;
  int t;
  if (trail >= 0x40 && trail <= 0x7E) {
    t = static_cast<int>(trail - 0x40);
  } else if (trail >= 0xA1 && trail <= 0xFE) {
    t = static_cast<int>(trail - 0xA1) + 63;
  } else {
    return 0;
  }
  return DisplayBig5Chars[static_cast<int>(lead - 0xA1) * DISPLAY_BIG5_TRAILS +
                          t];
}

// The PC-98 user-defined area, 0xEB9F..0xEBFC and 0xEC40..0xEC9E (without
// 0xEC7F).
inline bool is_sjis_user_code(unsigned lead, unsigned trail) {
  if (lead == 0xEB) return trail >= 0x9F && trail <= 0xFC;
  return lead == 0xEC && trail >= 0x40 && trail <= 0x9E && trail != 0x7F;
}

// A Shift-JIS pair: lead 0x81..0x9F, 0xE0..0xEE or 0xF0..0xFC, trail
// 0x40..0x7E or 0x80..0xFC; any other pair gives 0. A user-defined code
// reads as its hanzi only with user_chars (-u), else 0. Every reading is
// in the BMP.
inline char32_t sjis_reading(unsigned lead, unsigned trail, bool user_chars) {
  int row;
  if (lead >= 0x81 && lead <= 0x9F) {
    row = static_cast<int>(lead - 0x81);
  } else if (lead >= 0xE0 && lead <= 0xEE) {
    row = static_cast<int>(lead - 0xC1);
  } else if (lead >= 0xF0 && lead <= 0xFC) {
    row = static_cast<int>(lead - 0xC2);
  } else {
    return 0;
  }
  int t;
  if (trail >= 0x40 && trail <= 0x7E) {
    t = static_cast<int>(trail - 0x40);
  } else if (trail >= 0x80 && trail <= 0xFC) {
    t = static_cast<int>(trail - 0x80) + 63;
  } else {
    return 0;
  }
  if (!user_chars && is_sjis_user_code(lead, trail)) return 0;
  return DisplaySjisChars[row * DISPLAY_SJIS_TRAILS + t];
}

// ---- Inverse: the cell for a code point, or NO_CELL. ----------------------
//
// Code points below U+0080 are not in these tables (NO_CELL): they are
// their own byte in both codes and the converters pass them as they are.

// Two levels over U+0000..U+2FFFF: the index gives a code point's block of
// 64, the block its cell. Block 0 is all NO_CELL.
constexpr char32_t UNICODE_INDEX_LIMIT = 0x30000;
constexpr int UNICODE_BLOCK_BITS = 6;
constexpr int UNICODE_BLOCK_SIZE = 1 << UNICODE_BLOCK_BITS;
constexpr int UNICODE_INDEX_SIZE = 0x30000 >> UNICODE_BLOCK_BITS;

extern const unsigned short Big5FromUnicodeIndex[UNICODE_INDEX_SIZE];
extern const CodeCell Big5FromUnicodeBlocks[];
extern const unsigned short SjisFromUnicodeIndex[UNICODE_INDEX_SIZE];
extern const CodeCell SjisFromUnicodeBlocks[];

inline CodeCell unicode_block_lookup(const unsigned short* index,
                                     const CodeCell* blocks, char32_t c) {
  if (c < 0x80 || c >= UNICODE_INDEX_LIMIT) return NO_CELL;
  return blocks[static_cast<unsigned>(index[c >> UNICODE_BLOCK_BITS]) *
                    UNICODE_BLOCK_SIZE +
                (c & (UNICODE_BLOCK_SIZE - 1))];
}

// The BIG5 code that reads as c (a double-byte cell), or NO_CELL.
inline CodeCell big5_cell_for(char32_t c) {
  return unicode_block_lookup(Big5FromUnicodeIndex, Big5FromUnicodeBlocks, c);
}

// The PC-98 Shift-JIS cell that reads as c: a double-byte code of JIS X
// 0208, NEC row 13, the box pieces or the NEC-selected IBM extension, or a
// half-width katakana as one byte (U+FF61..U+FF9F -> 0xA1..0xDF); never a
// user-defined code, never a lead byte 0xF0..0xFC; else NO_CELL.
inline CodeCell sjis_cell_for(char32_t c) {
  return unicode_block_lookup(SjisFromUnicodeIndex, SjisFromUnicodeBlocks, c);
}

// The PC-98 user-defined code whose hanzi (with -u) is c, one of 188, or
// NO_CELL. For use with -u only, before sjis_cell_for (the 188 hanzi have
// no other Shift-JIS cell). Found through the conversion tables: the BIG5
// code of c, its cell in Big5ToSjisTable, and that user code's cell in
// UserCharTable, which must give the same BIG5 code back (so 0xA9E9 and
// 0xC5DF, which share the user codes of 0xABF7 and 0xC3F0, have none).
inline CodeCell sjis_user_cell_for(char32_t c) {
  const CodeCell b = big5_cell_for(c);
  if (is_no_cell(b)) return NO_CELL;
  const int bt = b.second <= 0x7E ? b.second - 0x40 : b.second - 0xA1 + 63;
  const CodeCell s = Big5ToSjisTable[(b.first - 0xA1) * 157 + bt];
  if (!is_sjis_user_code(s.first, s.second)) return NO_CELL;
  const int ut = s.first == 0xEB    ? s.second - 0x9F
                 : s.second <= 0x7E ? 94 + s.second - 0x40
                                    : 94 + s.second - 0x41;
  const CodeCell back = UserCharTable[ut];
  return back.first == b.first && back.second == b.second ? s : NO_CELL;
}

}  // namespace zanver

#endif
