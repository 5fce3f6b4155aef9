#ifndef ZANVER_CONVERT_KERNELS_DIRECTIONS_H
#define ZANVER_CONVERT_KERNELS_DIRECTIONS_H

// The directions of the block kernels as data: each code's byte classes,
// the positions of its cells, and the functions of its rare cases, stated
// once for every kernel. Checked here, when this header is compiled,
// against the byte classes of convert/byte_ranges.h and the position
// arithmetic of convert/lookup.h, for every byte and pair.
//
// A new direction: its record below, its index in BlockDirectionIndex
// (kernel.h), and its entry in ZANVER_BLOCK_DIRECTIONS; convert/DESIGN.md
// says the rest.

#include <cstdint>

#include "convert/byte_ranges.h"
#include "convert/kernels/kernel.h"
#include "convert/lookup.h"

namespace zanver {

// The rare cases, written once in the code's own file (compiled for the
// baseline, reached through direction_steps and direction_slow_pair).
unsigned char* big5_to_sjis_steps(const BlockRun& run, bool crlf, bool count,
                                  const unsigned char*& p,
                                  const unsigned char* stop, unsigned char* o);
unsigned char* sjis_to_big5_steps(const BlockRun& run, bool crlf, bool count,
                                  const unsigned char*& p,
                                  const unsigned char* stop, unsigned char* o);
std::uint32_t big5_to_sjis_slow_pair(const BlockRun& run, unsigned c,
                                     unsigned t, unsigned char* o);
std::uint32_t sjis_to_big5_slow_pair(const BlockRun& run, unsigned c,
                                     unsigned t, unsigned char* o);
unsigned char* big5_to_utf8_steps(const BlockRun& run, bool crlf, bool count,
                                  const unsigned char*& p,
                                  const unsigned char* stop, unsigned char* o);
unsigned char* sjis_to_utf8_steps(const BlockRun& run, bool crlf, bool count,
                                  const unsigned char*& p,
                                  const unsigned char* stop, unsigned char* o);
// From UTF-8: the unit at p, and those after it while p < stop and the
// bytes are continuation bytes or within 3 bytes of a lead byte taken;
// reading up to stop + 7.
unsigned char* utf8_to_sjis_steps(const BlockRun& run, bool crlf, bool count,
                                  const unsigned char*& p,
                                  const unsigned char* stop, unsigned char* o);
unsigned char* utf8_to_big5_steps(const BlockRun& run, bool crlf, bool count,
                                  const unsigned char*& p,
                                  const unsigned char* stop, unsigned char* o);
// For a direction without slow pairs: never called.
std::uint32_t no_slow_pair(const BlockRun& run, unsigned c, unsigned t,
                           unsigned char* o);

constexpr ByteSet NO_BYTES = {0, 0, {{0, 0}, {0, 0}}, false, {0, 0}};

// BIG5: lead bytes 0xA1-0xFE; trail bytes 0x40-0xFE but 0x7F-0xA0; no slow
// bytes; 94 rows of 157 cells.
constexpr BlockDirection BIG5_TO_SJIS_BLOCKS = {
    BLOCKS_BIG5_TO_SJIS,
    {0, 1, {{0xA1, 0xFE}, {0, 0}}, false, {0, 0}},
    {0, 1, {{0x40, 0xFE}, {0, 0}}, true, {0x7F, 0xA0}},
    NO_BYTES,
    {0, 0xA1, 157, 0x40, 0x7E, 0x22},
    SAME_LAYOUT,
    false,
    false};

// Shift-JIS: lead bytes 0x81-0x9F, 0xE0-0xEE and 0xF0-0xFC, which XOR 0x20
// are 0xA1-0xDC but 0xEF; trail bytes 0x40-0xFC but 0x7F; slow: the lead
// bytes 0xEB-0xFC (the user-defined rows 0xEB and 0xEC and the Windows
// lead bytes have no row in the table; 0xED and 0xEE, which have, are
// written by slow_pair alike, and a 0xEF where a character starts sends
// its block to the steps: both rare, and a compare is saved on every
// block) and the half-width katakana 0xA1-0xDF, each written as two
// bytes; 44 rows of 188 cells, the rows of the lead bytes that are not
// slow first.
constexpr BlockDirection SJIS_TO_BIG5_BLOCKS = {
    BLOCKS_SJIS_TO_BIG5,
    {0x20, 1, {{0xA1, 0xDC}, {0, 0}}, true, {0xEF, 0xEF}},
    {0, 1, {{0x40, 0xFC}, {0, 0}}, true, {0x7F, 0x7F}},
    {0, 2, {{0xEB, 0xFC}, {0xA1, 0xDF}}, false, {0, 0}},
    {0x20, 0xA1, 188, 0x40, 0x7E, 1},
    SAME_LAYOUT,
    true,
    true};

// Into UTF-8: the lead, trail and position rules of the codes above (the
// SJIS grid with a row for every lead byte XOR 0x20, 0xEF's unused);
// slow: the single bytes 0x80..0xFF, written through their cells, for BIG5
// 0x80-0xA0 and 0xFF, for Shift-JIS 0x80, 0xA0-0xDF, 0xEF and 0xFD-0xFF
// (XOR 0x20: 0x80-0xA0 and 0xCF-0xFF, less the lead bytes 0xF0-0xFC).
constexpr unsigned BIG5_UTF8_PAIRS = 94 * 157;
constexpr unsigned SJIS_UTF8_PAIRS = 60 * 188;
constexpr BlockDirection BIG5_TO_UTF8_BLOCKS = {
    BLOCKS_BIG5_TO_UTF8,
    BIG5_TO_SJIS_BLOCKS.leads,
    BIG5_TO_SJIS_BLOCKS.trails,
    {0, 2, {{0x80, 0xA0}, {0xFF, 0xFF}}, false, {0, 0}},
    BIG5_TO_SJIS_BLOCKS.positions,
    UTF8_OUT_LAYOUT,
    false,
    false,
    BIG5_UTF8_PAIRS};
constexpr BlockDirection SJIS_TO_UTF8_BLOCKS = {
    BLOCKS_SJIS_TO_UTF8,
    SJIS_TO_BIG5_BLOCKS.leads,
    SJIS_TO_BIG5_BLOCKS.trails,
    {0x20, 2, {{0x80, 0xA0}, {0xCF, 0xFF}}, true, {0xF0, 0xFC}},
    SJIS_TO_BIG5_BLOCKS.positions,
    UTF8_OUT_LAYOUT,
    false,
    false,
    SJIS_UTF8_PAIRS};

// From UTF-8: lead bytes 0xC0-0xFF, continuation bytes 0x80-0xBF, the
// three-byte leads 0xE0-0xEF as slow; no positions (the code point is the
// place in the table).
constexpr BlockDirection UTF8_IN_BLOCKS(BlockDirectionIndex index) {
  return {index,
          {0, 1, {{0xC0, 0xFF}, {0, 0}}, false, {0, 0}},
          {0, 1, {{0x80, 0xBF}, {0, 0}}, false, {0, 0}},
          {0, 1, {{0xE0, 0xEF}, {0, 0}}, false, {0, 0}},
          {0, 0, 0, 0, 0, 0},
          UTF8_IN_LAYOUT,
          false,
          false,
          0};
}
constexpr BlockDirection UTF8_TO_SJIS_BLOCKS =
    UTF8_IN_BLOCKS(BLOCKS_UTF8_TO_SJIS);
constexpr BlockDirection UTF8_TO_BIG5_BLOCKS =
    UTF8_IN_BLOCKS(BLOCKS_UTF8_TO_BIG5);

// The block directions, X(index, record, steps, slow pair) for each: for
// the kernels' choice of loop (block_driver.h) and the rare cases
// (convert/block_steps.cc).
#define ZANVER_BLOCK_DIRECTIONS(X)                                \
  X(BLOCKS_BIG5_TO_SJIS, BIG5_TO_SJIS_BLOCKS, big5_to_sjis_steps, \
    big5_to_sjis_slow_pair)                                       \
  X(BLOCKS_SJIS_TO_BIG5, SJIS_TO_BIG5_BLOCKS, sjis_to_big5_steps, \
    sjis_to_big5_slow_pair)                                       \
  X(BLOCKS_BIG5_TO_UTF8, BIG5_TO_UTF8_BLOCKS, big5_to_utf8_steps, \
    no_slow_pair)                                                 \
  X(BLOCKS_SJIS_TO_UTF8, SJIS_TO_UTF8_BLOCKS, sjis_to_utf8_steps, \
    no_slow_pair)                                                 \
  X(BLOCKS_UTF8_TO_SJIS, UTF8_TO_SJIS_BLOCKS, utf8_to_sjis_steps, \
    no_slow_pair)                                                 \
  X(BLOCKS_UTF8_TO_BIG5, UTF8_TO_BIG5_BLOCKS, utf8_to_big5_steps, no_slow_pair)

namespace directions_check {

constexpr bool in_set(const ByteSet& s, unsigned b) {
  const unsigned x = b ^ s.flip;
  bool in = false;
  for (unsigned r = 0; r < s.ranges; ++r) {
    in = in || (x >= s.in[r].lo && x <= s.in[r].hi);
  }
  return in && !(s.has_hole && b >= s.hole.lo && b <= s.hole.hi);
}

constexpr unsigned position(const PositionRule& r, unsigned c, unsigned t) {
  return ((c ^ r.flip) - r.lead_lo) * r.row_length + (t - r.trail_lo) -
         (t > r.gap_after ? r.gap_length : 0u);
}

constexpr bool same_set(const ByteSet& s, bool (*in_class)(unsigned)) {
  for (unsigned b = 0; b < 256; ++b) {
    if (in_set(s, b) != in_class(b)) return false;
  }
  return true;
}

// The bytes the reading and writing rules treat on their own are in no
// class.
constexpr bool free_of_text_rule_bytes(const BlockDirection& d) {
  const unsigned bytes[] = {0x0A, 0x0D, 0x1A};
  for (const unsigned b : bytes) {
    if (in_set(d.leads, b) || in_set(d.trails, b) || in_set(d.slow, b)) {
      return false;
    }
  }
  return true;
}

constexpr bool big5_positions_hold() {
  for (unsigned c = 0; c < 256; ++c) {
    for (unsigned t = 0; t < 256; ++t) {
      if (is_big5_lead_byte(c) && is_big5_trail_byte(t) &&
          position(BIG5_TO_SJIS_BLOCKS.positions, c, t) !=
              big5_to_sjis_position(c, t)) {
        return false;
      }
    }
  }
  return true;
}

constexpr bool sjis_positions_hold() {
  for (unsigned c = 0; c < 256; ++c) {
    const bool fast =
        is_sjis_lead_byte(c) && !in_set(SJIS_TO_BIG5_BLOCKS.slow, c);
    for (unsigned t = 0; t < 256 && fast; ++t) {
      if (is_sjis_trail_byte(t) && position(SJIS_TO_BIG5_BLOCKS.positions, c,
                                            t) != sjis_to_big5_position(c, t)) {
        return false;
      }
    }
  }
  return true;
}

// The single bytes 0x80..0xFF of a code (not its lead bytes).
constexpr bool big5_high_single(unsigned b) {
  return b >= 0x80 && !is_big5_lead_byte(b);
}
constexpr bool sjis_high_single(unsigned b) {
  return b >= 0x80 && !is_sjis_lead_byte(b);
}

// Every pair's position into UTF-8 lies before the byte cells.
constexpr bool utf8_positions_fit(const BlockDirection& d,
                                  bool (*lead)(unsigned),
                                  bool (*trail)(unsigned)) {
  for (unsigned c = 0; c < 256; ++c) {
    for (unsigned t = 0; t < 256; ++t) {
      if (lead(c) && trail(t) && position(d.positions, c, t) >= d.byte_cells) {
        return false;
      }
    }
  }
  return true;
}

// Every SJIS lead byte without a table row, and every half-width
// katakana, is slow; a slow byte that is not a lead byte is a wide single.
constexpr bool sjis_slow_bytes_hold() {
  for (unsigned b = 0; b < 256; ++b) {
    const bool slow = in_set(SJIS_TO_BIG5_BLOCKS.slow, b);
    if (is_sjis_lead_byte(b) && !has_sjis_table_row(b) && !slow) return false;
    if (b >= 0xA1 && b <= 0xDF && !slow) return false;
  }
  return true;
}

static_assert(same_set(BIG5_TO_SJIS_BLOCKS.leads, is_big5_lead_byte),
              "BIG5 lead bytes");
static_assert(same_set(BIG5_TO_SJIS_BLOCKS.trails, is_big5_trail_byte),
              "BIG5 trail bytes");
static_assert(same_set(SJIS_TO_BIG5_BLOCKS.leads, is_sjis_lead_byte),
              "SJIS lead bytes");
static_assert(same_set(SJIS_TO_BIG5_BLOCKS.trails, is_sjis_trail_byte),
              "SJIS trail bytes");
static_assert(free_of_text_rule_bytes(BIG5_TO_SJIS_BLOCKS) &&
                  free_of_text_rule_bytes(SJIS_TO_BIG5_BLOCKS),
              "LF, CR and 0x1A are in no class");
static_assert(same_set(BIG5_TO_UTF8_BLOCKS.slow, big5_high_single) &&
                  same_set(SJIS_TO_UTF8_BLOCKS.slow, sjis_high_single),
              "single bytes 0x80..0xFF");
static_assert(free_of_text_rule_bytes(BIG5_TO_UTF8_BLOCKS) &&
                  free_of_text_rule_bytes(SJIS_TO_UTF8_BLOCKS),
              "LF, CR and 0x1A are in no class into UTF-8");
static_assert(free_of_text_rule_bytes(UTF8_TO_SJIS_BLOCKS),
              "LF, CR and 0x1A are in no class from UTF-8");
static_assert(utf8_positions_fit(BIG5_TO_UTF8_BLOCKS, is_big5_lead_byte,
                                 is_big5_trail_byte) &&
                  utf8_positions_fit(SJIS_TO_UTF8_BLOCKS, is_sjis_lead_byte,
                                     is_sjis_trail_byte),
              "UTF-8 cell positions");
static_assert(big5_positions_hold(), "BIG5 cell positions");
static_assert(sjis_positions_hold(), "SJIS cell positions");
static_assert(sjis_slow_bytes_hold(), "SJIS slow bytes");

}  // namespace directions_check

}  // namespace zanver

#endif
