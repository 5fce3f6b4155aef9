#ifndef ZANVER_CONVERT_SJIS_TO_BIG5_H
#define ZANVER_CONVERT_SJIS_TO_BIG5_H

// SJIS to BIG5, in memory: the character step and the block loop. A
// half-width katakana is written as its full-width form, with a following
// voiced or semi-voiced mark where the two make one character. The PC-98
// user-defined area is always converted; -u changes nothing here. Of the
// Windows lead bytes 0xF0-0xFC, the IBM extension 0xFA40-0xFC4B is written
// as the BIG5 of the same character's code within 0x8140-0xEEFC; every
// other pair with one of them has no counterpart.

#include "convert/convert_settings.h"
#include "tables/code_cell.h"

namespace zanver {

// The table the block loop reads for -s: constant, shared by every
// converter.
const RunCell* sjis_to_big5_cells(bool space_subst);

// One character at p into unit; see char_step (convert/char_step.h).
bool sjis_to_big5_step(const ConvertSettings& settings, const unsigned char* p,
                       const unsigned char* end, bool at_end, Unit* unit);

// The characters of [p, end) into o, a block of 64 bytes at a time, with
// cells from sjis_to_big5_cells; see convert_blocks
// (convert/block_loop.h): end[0] may be read, o needs room for 2 bytes
// per byte of [p, end], and p is moved past the last character converted.
// The units are counted into *tally, unless tally is null.
unsigned char* sjis_to_big5_blocks(const ConvertSettings& settings,
                                   const RunCell* cells, Tally* tally,
                                   const unsigned char*& p,
                                   const unsigned char* end, unsigned char* o);

}  // namespace zanver

#endif
