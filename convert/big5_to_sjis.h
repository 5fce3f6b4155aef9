#ifndef ZANVER_CONVERT_BIG5_TO_SJIS_H
#define ZANVER_CONVERT_BIG5_TO_SJIS_H

// BIG5 to SJIS, in memory: the character step and the block loop.

#include "convert/convert_settings.h"
#include "tables/code_cell.h"

namespace zanver {

// The table the block loop reads for -u and -s: constant, shared by every
// converter.
const RunCell* big5_to_sjis_cells(bool user_chars, bool space_subst);

// One character at p into unit; see char_step (convert/char_step.h).
bool big5_to_sjis_step(const ConvertSettings& settings, const unsigned char* p,
                       const unsigned char* end, bool at_end, Unit* unit);

// The characters of [p, end) into o, a block of 64 bytes at a time, with
// cells from big5_to_sjis_cells; see convert_blocks
// (convert/block_loop.h): end[0] may be read, o needs room for 2 bytes
// per byte of [p, end], and p is moved past the last character converted.
// The units are counted into *tally, unless tally is null.
unsigned char* big5_to_sjis_blocks(const ConvertSettings& settings,
                                   const RunCell* cells, Tally* tally,
                                   const unsigned char*& p,
                                   const unsigned char* end, unsigned char* o);

}  // namespace zanver

#endif
