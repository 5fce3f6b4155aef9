#ifndef ZANVER_TABLES_MAPPING_TABLES_H
#define ZANVER_TABLES_MAPPING_TABLES_H

#include "tables/code_cell.h"

namespace zanver {

// BIG5 -> SJIS: 94 rows (lead 0xA1..0xFE) of 157 cells
// (trail 0x40..0x7E, then 0xA1..0xFE).
extern const CodeCell Big5ToSjisTable[94 * 157];

// SJIS -> BIG5: 44 rows (lead 0x81..0x9F, 0xE0..0xEA, 0xED..0xEE) of 188
// cells (trail 0x40..0x7E, then 0x80..0xFC).
extern const CodeCell SjisToBig5Table[44 * 188];

// PC-98 user-defined area -> BIG5: row EB (trail 0x9F..0xFC), then row EC
// (trail 0x40..0x7E, 0x80..0x9E), 94 cells each.
extern const CodeCell UserCharTable[2 * 94];

// Half-width katakana 0xA1..0xDF -> the SJIS code (JIS X 0208) of the
// full-width character it stands for, 63 cells; the BIG5 written for it is
// that code's cell in SjisToBig5Table.
extern const CodeCell HalfWidthKanaTable[63];

// A half-width katakana 0xA1..0xDF followed by the voiced mark 0xDE (first
// 63 cells), or by the semi-voiced mark 0xDF (next 63), -> the SJIS code of
// the one full-width character they make together; {0, 0} where JIS X 0208
// has none and the two stay two characters.
extern const CodeCell MarkedKanaTable[2 * 63];

// What each cell of Big5ToSjisTable and SjisToBig5Table writes, for the
// converters' counts: one of the CELL_ kinds below. A user-area cell of
// Big5ToSjisTable has the kind it has when written as it stands (-u).
constexpr unsigned char CELL_SAME = 0;      // the same character
constexpr unsigned char CELL_FOLDED = 1;    // another character
constexpr unsigned char CELL_UNMAPPED = 2;  // the marker "**"
constexpr unsigned char CELL_USER = 3;      // a PC-98 user-defined code
extern const unsigned char Big5ToSjisKinds[94 * 157];
extern const unsigned char SjisToBig5Kinds[44 * 188];

// The IBM extension of Windows Shift-JIS (code page 932), 0xFA40..0xFAFC,
// 0xFB40..0xFBFC, 0xFC40..0xFC4B (188 + 188 + 12 cells) -> the SJIS code
// of the same character within 0x8140..0xEEFC (JIS X 0208 where it has
// it, else NEC row 13, else the NEC-selected IBM extension); the BIG5
// written for it is that code's cell in SjisToBig5Table.
extern const CodeCell IbmExtensionTable[388];

}  // namespace zanver

#endif
