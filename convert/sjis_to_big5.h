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

// The block kernels take this direction as data
// (convert/kernels/directions.h), with its steps and rare cases from this
// file.

}  // namespace zanver

#endif
