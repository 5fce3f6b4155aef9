#ifndef ZANVER_CONVERT_UTF8_IN_H
#define ZANVER_CONVERT_UTF8_IN_H

// UTF-8 written as PC-98 Shift-JIS (-wj) or BIG5 (-wb), in memory: the
// character step and the run loop. A character is written as the cell of
// the target code that reads as it (tables/unicode_tables.h), the inverse
// of -w's reading; one the target lacks goes through the other code's cell
// and that code's converter (convert/big5_to_sjis.h, convert/sjis_to_big5.h),
// which folds it, writes a stand-in or the marker, as it does for that
// code's own text; one neither code has is "**" (-s: the target's
// full-width space). A unit is:
//
//   a byte 0x00..0x7F        itself (an LF as CR LF with crlf); width 1
//   a well-formed sequence   its cell; width 1 where the cell is one byte
//                            (Shift-JIS half-width katakana), else 2
//   an ill-formed sequence   "**" (invalid; at the end of the input, cut
//                            there: lone), whatever -s says; width 2. One
//                            such unit is the longest start of a sequence
//                            that could still be well-formed ("maximal
//                            subpart"), else the one byte: a stray
//                            continuation byte, C0, C1, F5..FF; the bytes
//                            of overlong forms, surrogates and code points
//                            beyond U+10FFFF fail at their second byte.
//   EF BB BF first           the byte-order mark: dropped, not a unit
//
// -wb takes a half-width katakana U+FF61..U+FF9F as the Shift-JIS byte it
// is and writes it as the Shift-JIS to BIG5 converter does: its full-width
// form, one character with a voiced or semi-voiced mark (U+FF9E, U+FF9F)
// after it where the two make one. -wj writes them as single bytes.
//
// No input byte writes more than 2 bytes: UTF8_IN_PER_BYTE.

#include <cstddef>
#include <cstdint>

#include "convert/convert_settings.h"
#include "convert/kernels/kernel.h"

namespace zanver {

constexpr std::size_t UTF8_IN_PER_BYTE = 2;

// The unit of a byte-order mark dropped at the start: no output, not
// counted, not reported to the unit callback.
constexpr unsigned char UNIT_BOM = 7;

// The cells of U+0000..U+FFFF for the target and the -u and -s settings
// (-u only for Shift-JIS): the two bytes written (the first in bits 0-7),
// or 0 where the step writes the character (a surrogate, which it refuses;
// a half-width katakana, one byte in Shift-JIS and in BIG5 joined by a
// mark after it), and the unit's kind. Constant, made once for each setting,
// shared by every converter.
// (Utf8InCells: convert/kernels/kernel.h.)
const Utf8InCells* utf8_to_sjis_cells(bool user_chars, bool space_subst);
const Utf8InCells* utf8_to_big5_cells(bool space_subst);

// One character at p into unit; see char_step (convert/char_step.h).
// at_start: p is the first byte of the input, where a byte-order mark is
// dropped. cells from the call above for the same settings.
bool utf8_to_sjis_step(const ConvertSettings& settings,
                       const Utf8InCells* cells, const unsigned char* p,
                       const unsigned char* end, bool at_end, bool at_start,
                       Unit* unit);
bool utf8_to_big5_step(const ConvertSettings& settings,
                       const Utf8InCells* cells, const unsigned char* p,
                       const unsigned char* end, bool at_end, bool at_start,
                       Unit* unit);

}  // namespace zanver

#endif
