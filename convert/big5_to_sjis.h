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

// The block kernels take this direction as data
// (convert/kernels/directions.h), with its steps and rare cases from this
// file.

}  // namespace zanver

#endif
