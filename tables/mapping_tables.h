#ifndef ZANVER_TABLES_MAPPING_TABLES_H
#define ZANVER_TABLES_MAPPING_TABLES_H

#include "tables/code_cell.h"

// BIG5 -> SJIS: 94 rows (lead 0xA1..0xFE) of 157 cells
// (trail 0x40..0x7E, then 0xA1..0xFE).
extern const CodeCell Big5ToSjisTable[94 * 157];

// SJIS -> BIG5: 44 rows (lead 0x81..0x9F, 0xE0..0xEA, 0xED..0xEE) of 188
// cells (trail 0x40..0x7E, then 0x80..0xFC).
extern const CodeCell SjisToBig5Table[44 * 188];

// PC-98 user-defined area -> BIG5: row EB (trail 0x9F..0xFC), then row EC
// (trail 0x40..0x7E, 0x80..0x9E), 94 cells each.
extern const CodeCell UserCharTable[2 * 94];

#endif
