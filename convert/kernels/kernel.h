#ifndef ZANVER_CONVERT_KERNELS_KERNEL_H
#define ZANVER_CONVERT_KERNELS_KERNEL_H

// What the converters' block kernels share: the kernels' names, a
// direction as data (its byte sets, its cell positions, how its output
// lies), the way to its rare cases, and each kernel's block loops and reading
// rules, which a converter takes once when it is opened
// (convert/kernel_choice.h). The kernels themselves are the files beside this
// one, one for each instruction set, each compiled with its own target flags
// over the one driver, block_driver.h.
//
// Only declarations, plain records and constants are here: a kernel file
// compiled for AVX2 must not emit a copy of an inline function that a
// file compiled for the baseline shares (the linker keeps one copy for
// all, which could then be the AVX2 one).

#include <cstddef>
#include <cstdint>

#include "convert/convert_settings.h"

namespace zanver {

constexpr std::size_t BLOCK_BYTES = 64;

// The kernels, each a file of convert/kernels/: PORTABLE is plain C++, in
// every build; the others exist where the target has the instruction set
// (kernel_choice.h says which this build has).
enum Kernel : unsigned char {
  KERNEL_PORTABLE = 0,  // portable.cc: a byte at a time
  KERNEL_SSE2 = 1,      // sse2.cc: 16 bytes at a time, every x86-64
  KERNEL_AVX2 = 2,      // avx2.cc: 32 bytes at a time, where the processor
                        // has AVX2 and BMI1
  KERNEL_NEON = 3,      // neon.cc: 16 bytes at a time, every AArch64
};
constexpr unsigned KERNELS = 4;

// The byte classes of a block of 64 bytes: bit k stands for the byte at
// p + k.
struct BlockMasks {
  std::uint64_t leads;   // lead bytes
  std::uint64_t trails;  // valid trail bytes
  std::uint64_t lfs;     // LFs (none when an LF is written as it stands)
  std::uint64_t slow;    // lead bytes whose pairs direction_slow_pair
                         // writes, and single bytes that are written as
                         // two bytes (wide singles)
};

// lo <= b <= hi.
struct ByteRange {
  unsigned char lo;
  unsigned char hi;
};

// A set of bytes as the kernels test it: b ^ flip lies in one of the
// first `ranges` ranges of `in`, and b itself is not in `hole` (when
// has_hole). Every class of both codes is one such set, so a class is at
// most three range tests and an XOR in any kernel.
struct ByteSet {
  unsigned char flip;
  unsigned char ranges;  // 0, 1 or 2
  ByteRange in[2];
  bool has_hole;
  ByteRange hole;
};

// The position in a direction's run table of the pair (c, t), c a lead
// byte that is not slow and t a valid trail byte:
//   ((c ^ flip) - lead_lo) * row_length
//       + (t - trail_lo) - (t > gap_after ? gap_length : 0)
// that is, rows in the order of the lead bytes, and in a row the trail
// bytes in order with the gap between their two ranges left out.
struct PositionRule {
  unsigned char flip;
  unsigned char lead_lo;
  unsigned short row_length;
  unsigned char trail_lo;
  unsigned char gap_after;
  unsigned char gap_length;
};

// A cell of a run table into UTF-8, as one number: the bytes written,
// the first in bits 0-7 (bits 0-31, stored whole whatever their length),
// their length (bits 32-35), the unit's kind (bits 36-39, a CELL_ or UNIT_
// kind) and its tally bits (from bit 40: those of RunCell, and
// TALLY_TABLED for a single byte written through the tables).
using WideCell = std::uint64_t;
constexpr std::uint32_t TALLY_TABLED = 1u << 18;

// The run table from UTF-8, for each code point of the BMP: the two bytes
// written (the first in bits 0-7), or 0 where the character step writes
// the character (a surrogate, which it refuses; a cell of one byte), and
// the unit's kind.
struct Utf8InCells {
  std::uint16_t bytes[0x10000];
  unsigned char kind[0x10000];
};

// What one converter's run gives its block loop besides the direction.
struct BlockRun {
  const RunCell* cells;  // the run table for the converter's settings
  Tally* tally;          // where the units are counted (null: not counted)
  bool space_subst;      // -s, for the rare cases the run table lacks
  bool user_chars;       // -u, for the rare cases from UTF-8
  const WideCell* wide_cells;     // into UTF-8: the run table
  const Utf8InCells* utf8_cells;  // from UTF-8: the run table
};

// The directions the block kernels convert (convert/kernels/directions.h
// gives their records).
enum BlockDirectionIndex : unsigned char {
  BLOCKS_BIG5_TO_SJIS = 0,
  BLOCKS_SJIS_TO_BIG5 = 1,
  BLOCKS_BIG5_TO_UTF8 = 2,
  BLOCKS_SJIS_TO_UTF8 = 3,
  BLOCKS_UTF8_TO_SJIS = 4,
  BLOCKS_UTF8_TO_BIG5 = 5,
};
constexpr unsigned BLOCK_DIRECTIONS = 6;

// The rare cases of a direction, written in the code's own file (compiled
// for the baseline) and reached through convert/block_steps.cc:
// The characters from p, one at a time, up to the first that ends at or
// after stop, into o (p[stop - p] may be read; o has room for the
// direction's most bytes a byte: 2, into UTF-8 3); with crlf an LF is written
// as CR LF, with count the units are counted into run.tally. Moves p past the
// last character; returns the new output position.
unsigned char* direction_steps(unsigned direction, const BlockRun& run,
                               bool crlf, bool count, const unsigned char*& p,
                               const unsigned char* stop, unsigned char* o);
// Writes at o the two bytes of the valid pair (c, t), whose lead byte is
// slow; returns their tally bits (RunCell).
std::uint32_t direction_slow_pair(unsigned direction, const BlockRun& run,
                                  unsigned c, unsigned t, unsigned char* o);

// How a direction's output lies beside its input. SAME_LAYOUT: every
// unit but an LF writes as many bytes as it takes (a single byte one, a
// pair its 2-byte cell), so byte k of a block goes to k plus the CRs put
// in before it, and the block is copied whole and the cells written over
// their pairs. UTF8_OUT_LAYOUT: into UTF-8, where a pair writes 2 to 4
// bytes and a single byte 0x80..0xFF 3: the units are written in order,
// the bytes between two of them copied as they stand, each cell (a
// WideCell) stored whole and the output moved on by its length.
// From UTF-8 (UTF8_IN_LAYOUT), where a unit takes 1 to 4 bytes and writes
// 1 or 2: every lead byte (leads: 0xC0-0xFF) starts a unit of its own, and
// a continuation byte (trails: 0x80-0xBF) that follows no lead byte (nor
// a three-byte one, slow: 0xE0-0xEF, two bytes before it) does too; a
// well-formed two- or three-byte sequence whose cell the table has is
// written by the driver, anything else by the direction's steps (which
// then take every byte a broken sequence may have claimed).
enum OutputLayout : unsigned char {
  SAME_LAYOUT = 0,
  UTF8_OUT_LAYOUT = 1,
  UTF8_IN_LAYOUT = 2,
};

// One direction of conversion, as data the driver takes: stated once,
// whatever the kernel. (Only data: a record with pointers would be
// relocated data of every kernel's object.)
struct BlockDirection {
  BlockDirectionIndex index;
  ByteSet leads;
  ByteSet trails;
  ByteSet slow;  // its lead bytes' pairs go through direction_slow_pair;
                 // its other bytes, the wide singles, send their block to
                 // direction_steps
  PositionRule positions;
  OutputLayout layout;
  bool slow_pairs;    // whether slow holds lead bytes
  bool wide_singles;  // whether slow holds bytes that are not lead bytes
  // UTF8_OUT_LAYOUT: where the cells of the 256 bytes start in the run
  // table, after those of the pairs (a lead byte's is U+FFFD, for a lead
  // byte with an invalid trail byte; an LF's is CR LF); slow then holds
  // the single bytes 0x80..0xFF, written through their cells.
  unsigned short byte_cells = 0;
};

// The characters of [p, end) without the pager, from p into o; end[0] may
// be read, and o must have room for 2 bytes per byte of [p, end] (into
// UTF-8 3). Returns
// the new output position; p is moved past the last character converted,
// which may end at end + 1.
using BlocksFn = unsigned char* (*)(const BlockRun& run,
                                    const unsigned char*& p,
                                    const unsigned char* end, unsigned char* o);
// The reading rules on [p, end) in place (convert/text_rules.h).
using ReadingRulesFn = unsigned char* (*)(unsigned char* p, unsigned char* end,
                                          bool* stopped);

// Each kernel's block loop for a direction (a BlockDirectionIndex), with
// LF as it stands or as CR LF, not counting or counting: one function per
// kernel file, whose kernel kernel_choice.h says the build has. A
// converter takes its loops once, when it is opened.
BlocksFn portable_blocks(unsigned direction, bool crlf, bool count);
BlocksFn sse2_blocks(unsigned direction, bool crlf, bool count);
BlocksFn avx2_blocks(unsigned direction, bool crlf, bool count);
BlocksFn neon_blocks(unsigned direction, bool crlf, bool count);

// The reading rules of the kernels that have their own.
unsigned char* avx2_reading_rules(unsigned char* p, unsigned char* end,
                                  bool* stopped);
unsigned char* simd128_reading_rules(unsigned char* p, unsigned char* end,
                                     bool* stopped);

// The portable kernel's reading rules (memchr and memmove), which the
// SSE2 kernel on x86-64 and the NEON kernel take as they are.
unsigned char* portable_reading_rules(unsigned char* p, unsigned char* end,
                                      bool* stopped);

}  // namespace zanver

#endif
