#ifndef ZANVER_CONVERT_LOOKUP_H
#define ZANVER_CONVERT_LOOKUP_H

// Table lookups and the fixed two-byte outputs. Each lookup is one directly
// indexed read of a constant table; it never fails. The caller checks the
// byte ranges first: a code outside a lookup's precondition has no cell.

#include "tables/code_cell.h"
#include "tables/mapping_tables.h"

namespace zanver {

// "**": the source code has no counterpart. A cell is the marker exactly
// when its first byte is 0x2A.
constexpr CodeCell UNMAPPABLE_MARKER = {0x2A, 0x2A};
// SJIS full-width space (U+3000).
constexpr CodeCell SJIS_FULLWIDTH_SPACE = {0x81, 0x40};
// BIG5 full-width space (U+3000).
constexpr CodeCell BIG5_FULLWIDTH_SPACE = {0xA1, 0x40};
// SJIS 0x9B95 (U+5C13): written without user-defined codes for BIG5
// U+4F60, U+60A8 and U+59B3.
constexpr CodeCell SJIS_YOU_FALLBACK = {0x9B, 0x95};
// SJIS 0x91BC (U+4ED6): written without user-defined codes for BIG5
// U+5979.
constexpr CodeCell SJIS_HE_FALLBACK = {0x91, 0xBC};

// BIG5 code -> SJIS output, and its position in Big5ToSjisTable.
// Precondition: lead in 0xA1..0xFE; trail in 0x40..0x7E or 0xA1..0xFE.
constexpr unsigned big5_to_sjis_position(unsigned lead, unsigned trail) {
  const unsigned row = lead - 0xA1u;
  // trail - 0x40 for 0x40..0x7E, trail - 0x62 for 0xA1..0xFE; written
  // without a branch, which text with both halves would mispredict.
  const unsigned cell = trail - 0x40u - 0x22u * unsigned{trail > 0x7Eu};
  return row * 157u + cell;
}
inline CodeCell lookup_big5_to_sjis(unsigned lead, unsigned trail) {
  return Big5ToSjisTable[big5_to_sjis_position(lead, trail)];
}

// SJIS code -> BIG5 output, and its position in SjisToBig5Table.
// Precondition: lead in 0x81..0x9F, 0xE0..0xEA or 0xED..0xEE; trail in
// 0x40..0x7E or 0x80..0xFC. (Leads 0xEB and 0xEC: lookup_user_char.)
constexpr unsigned sjis_to_big5_position(unsigned lead, unsigned trail) {
  // lead ^ 0x20 maps 0x81..0x9F to 0xA1..0xBF and 0xE0..0xEE to
  // 0xC0..0xCE, one range; the rows of 0xEB and 0xEC (0xCB, 0xCC) are not
  // in the table, so the rows from 0xED on are two lower. Without a branch.
  const unsigned row = (lead ^ 0x20u) - 0xA1u - 2u * unsigned{lead >= 0xEDu};
  // trail - 0x40 for 0x40..0x7E, trail - 0x41 for 0x80..0xFC, without a
  // branch.
  const unsigned cell = trail - 0x40u - unsigned{trail > 0x7Eu};
  return row * 188u + cell;
}
inline CodeCell lookup_sjis_to_big5(unsigned lead, unsigned trail) {
  return SjisToBig5Table[sjis_to_big5_position(lead, trail)];
}

// Per byte, for a converter's loops: whether it is a valid trail byte, and
// the position of a pair in the converter's table as the sum of two
// entries, row_start for the lead byte plus cell for the trail byte (each
// 0 for a byte that has none), so that any two bytes give a position in
// the table.
struct ByteTables {
  bool valid_trail[256];
  unsigned char cell[256];
  unsigned short row_start[256];
};

// Half-width katakana -> the SJIS code of its full-width form; with the
// mark after it (0xDE or 0xDF), the SJIS code of the one character both
// make, or {0, 0}. Precondition: kana in 0xA1..0xDF; mark 0xDE or 0xDF.
inline CodeCell lookup_half_width_kana(unsigned kana) {
  return HalfWidthKanaTable[kana - 0xA1u];
}
inline CodeCell lookup_marked_kana(unsigned kana, unsigned mark) {
  return MarkedKanaTable[(mark - 0xDEu) * 63u + (kana - 0xA1u)];
}

// IBM extension code -> the SJIS code of the same character within
// 0x8140..0xEEFC. Precondition: is_ibm_extension_code(lead, trail)
// (convert/byte_ranges.h).
inline CodeCell lookup_ibm_extension(unsigned lead, unsigned trail) {
  const unsigned cell = trail - 0x40u - unsigned{trail > 0x7Eu};
  return IbmExtensionTable[(lead - 0xFAu) * 188u + cell];
}

// PC-98 user-defined code -> BIG5 output; never the marker.
// Precondition: lead 0xEB with trail 0x9F..0xFC, or lead 0xEC with trail
// 0x40..0x9E other than 0x7F.
inline CodeCell lookup_user_char(unsigned lead, unsigned trail) {
  if (lead == 0xEBu) {
    return UserCharTable[trail - 0x9Fu];
  }
  const unsigned cell = trail <= 0x7Eu ? trail - 0x40u : trail - 0x41u;
  return UserCharTable[94u + cell];
}

}  // namespace zanver

#endif
