#ifndef ZANVER_CONVERT_ZANVER_INTERNAL_H
#define ZANVER_CONVERT_ZANVER_INTERNAL_H

// What lies behind zanver_converter, for the library itself, the program
// and the tests.

#include <cstddef>

#include "convert/convert_settings.h"
#include "convert/kernels/kernel.h"
#include "tables/code_cell.h"
#include "zanver_private.h"

namespace zanver {

// Input bytes the reading rules work on at a time, in the converter.
constexpr std::size_t STAGE_BYTES = 8192;

}  // namespace zanver

// The C interface's converter, whole.
struct zanver_converter {
  int direction;  // zanver_direction
  zanver::ConvertSettings settings;
  bool reading_rules;            // CRs dropped, 0x1A ends the input
  const zanver::RunCell* cells;  // the block loop's table (null: a copy)
  // settings.kernel's block loops for the direction, not counting and
  // counting (null for a copy), and its reading rules.
  zanver::BlocksFn blocks[2];
  zanver::ReadingRulesFn apply_rules;
  const void* unicode_cells;  // the UTF-8 directions' table (else null)
  zanver_unit_fn unit_fn;
  void* unit_context;

  // The first bytes of a character that the input so far has cut off:
  // a lead byte, up to 3 bytes of UTF-8, or from UTF-8 to BIG5 a
  // half-width katakana and the start of a mark that may follow (5).
  unsigned char held[5];
  unsigned char held_size;
  // The output of a character that is taken but not yet written: bytes
  // [pending_pos, pending_size) of pending.
  unsigned char pending[sizeof zanver::Unit::out];
  unsigned char pending_pos;
  unsigned char pending_size;
  zanver::Tally tally;  // since zanver_open or zanver_reset
  bool counting;        // the block loops count too (zanver_open's converters)
  bool ended;           // a 0x1A has ended the input: the rest is dropped
  bool stage_stop;      // the stage ends where a 0x1A was
  bool at_start;        // UTF-8 in: nothing taken yet (a byte-order mark
                        // there is dropped)
  // Input after the reading rules, not yet converted:
  // [stage_pos, stage_end) of stage.
  std::size_t stage_pos;
  std::size_t stage_end;
  unsigned char stage[zanver::STAGE_BYTES];
};

namespace zanver {

// Sets c up for direction with settings given whole (zanver_open takes
// them from flags). False for a direction out of range. Its block loops do
// not count (the program and zanver_convert_buffer show no counts, and the
// counting costs time); zanver_open sets counting, and so may any caller
// that reads the counts.
bool init_converter(zanver_converter* c, int direction,
                    const ConvertSettings& settings, bool reading_rules);

// The settings ZANVER_USER_CHARS, ZANVER_FULLWIDTH_SPACE and
// ZANVER_DOS_TEXT stand for, with the fastest kernel the processor runs
// (the baseline one with ZANVER_NO_WIDE).
ConvertSettings settings_for(unsigned flags);

}  // namespace zanver

#endif
