#ifndef ZANVER_CONVERT_UTF8_OUT_H
#define ZANVER_CONVERT_UTF8_OUT_H

// BIG5 and Shift-JIS read into UTF-8 (the program's -w), in memory: the
// character step, and the tables and steps of the block directions
// BIG5_TO_UTF8_BLOCKS and SJIS_TO_UTF8_BLOCKS (convert/kernels/). Each
// character is written as the code point the program reads it as, the one its
// screen shows (tables/unicode_tables.h): BIG5 with the extension area,
// Shift-JIS as the PC-98 has it, the user-defined codes as their hanzi with -u.
// What the source code's rules make a unit is a unit here too:
//
//   a byte 0x00..0x7F          itself (an LF as CR LF with crlf)
//   a pair read as a character its UTF-8 (converted; with -u a
//                              user-defined code is counted as such)
//   a pair read as none        U+FFFD, with -s U+3000 (unmapped)
//   another single byte        U+FFFD (a single byte; the half-width
//                              katakana of Shift-JIS as U+FF61..U+FF9F,
//                              converted)
//   a lead byte, invalid trail U+FFFD, then the trail byte as a single
//                              byte would be (invalid)
//   a lead byte at the end     U+FFFD (lone)
//
// So no input byte writes more than 3 bytes (a single byte's U+FFFD; an
// invalid pair at most 6 for 2), which is what UTF8_OUT_PER_BYTE says.
// Widths on screen are the source code's: 1 for a single byte (a
// half-width katakana too) and a lone lead byte, 2 for a pair, valid or
// not.

#include <cstddef>
#include <cstdint>

#include "convert/convert_settings.h"
#include "convert/kernels/kernel.h"

namespace zanver {

// Output bytes an input byte can need at most.
constexpr std::size_t UTF8_OUT_PER_BYTE = 3;

// A character's UTF-8 as one number: a WideCell (convert/kernels/kernel.h).
using Utf8Cell = WideCell;

// The cells of the block loop and the step for the -u and -s settings
// (BIG5 has no user-defined codes: -u changes nothing there): every pair
// of the code at its position in the block direction
// (convert/kernels/directions.h), then a cell for each byte. Constant, made
// once for each setting, shared by every converter.
const Utf8Cell* big5_utf8_cells(bool space_subst);
const Utf8Cell* sjis_utf8_cells(bool user_chars, bool space_subst);

// One character at p into unit; see char_step (convert/char_step.h). cells
// from the call above for the code.
bool big5_to_utf8_step(const Utf8Cell* cells, bool crlf, const unsigned char* p,
                       const unsigned char* end, bool at_end, Unit* unit);
bool sjis_to_utf8_step(const Utf8Cell* cells, bool crlf, const unsigned char* p,
                       const unsigned char* end, bool at_end, Unit* unit);

}  // namespace zanver

#endif
