#include "convert/sjis_to_big5.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/block_steps.h"
#include "convert/byte_ranges.h"
#include "convert/char_step.h"
#include "convert/kernels/directions.h"
#include "convert/lookup.h"

namespace zanver {

namespace {

// SJIS lead bytes: 0x81-0x9F, 0xE0-0xEE and the Windows lead bytes
// 0xF0-0xFC. Every other byte where a character starts (0x00-0x80,
// 0xA0-0xDF with the half-width katakana, 0xEF, 0xFD-0xFF) is a
// single-byte character.
inline bool is_sjis_lead(int c) {
  return is_sjis_lead_byte(static_cast<unsigned>(c));
}

// The half-width katakana 0xA1-0xDF. BIG5 has no single bytes there (they
// are its lead bytes), so each is written as the BIG5 cell of its
// full-width form; the marks 0xDE and 0xDF after a kana that has a voiced
// or semi-voiced full-width form make one character with it.
inline bool is_half_width_kana(int c) { return c >= 0xA1 && c <= 0xDF; }

// SJIS trail bytes: 0x40-0x7E, 0x80-0xFC. Looked up in a table: the two
// ranges tested in turn cost a mispredicted branch on many characters of
// real text.
//
// Beside it, for the unpaged loop, the positions of pairs in
// SjisToBig5Table (ByteTables); the lead bytes 0xEB, 0xEC and 0xF0-0xFC
// have no row there, so their row_start is 0.
constexpr ByteTables make_byte_tables() {
  ByteTables table{};
  for (unsigned b = 0; b < 256; ++b) {
    table.valid_trail[b] = is_sjis_trail_byte(b);
    table.cell[b] = static_cast<unsigned char>(
        table.valid_trail[b] ? sjis_to_big5_position(0x81, b) : 0);
    table.row_start[b] = static_cast<unsigned short>(
        has_sjis_table_row(b) ? sjis_to_big5_position(b, 0x40) : 0);
  }
  return table;
}
constexpr ByteTables SJIS_BYTES = make_byte_tables();

inline bool is_sjis_trail(int t) { return SJIS_BYTES.valid_trail[t]; }

// The PC-98 user-defined area: 0xEB9F-0xEBFC and 0xEC40-0xEC9E without
// 0xEC7F.
inline bool is_user_char(int lead, int trail) {
  return is_user_code(static_cast<unsigned>(lead),
                      static_cast<unsigned>(trail));
}

// The two bytes written for the pair (lead, trail), lead a lead byte and
// trail a trail byte, and their kind.
inline CodeCell big5_for_pair(int lead, int trail, bool space_subst,
                              unsigned char* kind) {
  const unsigned char l = static_cast<unsigned char>(lead);
  const unsigned char t = static_cast<unsigned char>(trail);
  // User-defined characters always convert, whatever -u and -s say.
  if (is_user_char(lead, trail)) {
    *kind = CELL_SAME;
    return lookup_user_char(l, t);
  }
  // The rest of rows 0xEB and 0xEC holds no character: unmappable. (Its
  // bytes passed through would read as some unrelated hanzi in BIG5.) Of
  // the Windows lead bytes, the IBM extension is the cell of the same
  // character's code, with that code's kind; the rest, the user area
  // 0xF0-0xF9 and 0xFC4C on, has no counterpart.
  CodeCell cell = UNMAPPABLE_MARKER;
  *kind = CELL_UNMAPPED;
  if (has_sjis_table_row(l)) {
    cell = lookup_sjis_to_big5(l, t);
    *kind = SjisToBig5Kinds[sjis_to_big5_position(l, t)];
  } else if (is_windows_lead_byte(l) && is_ibm_extension_code(l, t)) {
    const CodeCell same = lookup_ibm_extension(l, t);
    cell = lookup_sjis_to_big5(same.first, same.second);
    *kind = SjisToBig5Kinds[sjis_to_big5_position(same.first, same.second)];
  }
  // The marker is recognised by its first byte alone.
  if (space_subst && cell.first == UNMAPPABLE_MARKER.first) {
    return BIG5_FULLWIDTH_SPACE;
  }
  return cell;
}

// The two bytes written for the half-width katakana kana, given the byte
// after it (or -1 at the end); *took_next tells whether that byte, a mark,
// is part of the same character. Through SjisToBig5Table like any
// full-width character, so -s applies.
inline CodeCell big5_for_kana(int kana, int next, bool space_subst,
                              bool* took_next, unsigned char* kind) {
  const unsigned k = static_cast<unsigned>(kana);
  CodeCell code = lookup_half_width_kana(k);
  *took_next = false;
  if (next == 0xDE || next == 0xDF) {
    const CodeCell marked = lookup_marked_kana(k, static_cast<unsigned>(next));
    if (marked.first != 0) {
      code = marked;
      *took_next = true;
    }
  }
  return big5_for_pair(code.first, code.second, space_subst, kind);
}

// SJIS for char_step, with the -s setting.
struct SjisStep {
  bool space_subst;
  static bool is_lead(int c) { return is_sjis_lead(c); }
  static bool is_trail(int t) { return is_sjis_trail(t); }
  CodeCell pair(int c, int t, unsigned char* kind) const {
    return big5_for_pair(c, t, space_subst, kind);
  }
  static bool is_wide_single(int c) { return is_half_width_kana(c); }
  CodeCell wide_single(int c, int next, bool* took_next,
                       unsigned char* kind) const {
    return big5_for_kana(c, next, space_subst, took_next, kind);
  }
};

// The cells the block loop writes for pairs outside rows 0xEB, 0xEC and
// 0xF0-0xFC: SjisToBig5Table, with -s with every marker already the
// full-width space, each with its kind. Made once for each setting, on its
// first use, and constant from then on.
constexpr std::size_t CELLS = 44 * 188;
struct RunCells {
  RunCell cells[CELLS];
  explicit RunCells(bool space_subst);
};

RunCells::RunCells(bool space_subst) : cells{} {
  for (std::size_t i = 0; i < CELLS; ++i) {
    const CodeCell cell = SjisToBig5Table[i];
    // The marker is recognised by its first byte alone.
    const CodeCell out = space_subst && cell.first == UNMAPPABLE_MARKER.first
                             ? BIG5_FULLWIDTH_SPACE
                             : cell;
    cells[i] = run_cell(out.first, out.second, SjisToBig5Kinds[i]);
  }
}

// SJIS for the steps the block kernels leave (convert/block_steps.h):
// the cells of the lead bytes with a table row come from the run's table,
// the others, and the half-width katakana, from big5_for_pair.
struct SjisCode {
  // Any two bytes give a cell: row_start and cell are 0 for bytes that are
  // not lead or trail bytes, and for the lead bytes without a row.
  static std::uint32_t put_cell(const BlockRun& run, unsigned c, unsigned t,
                                unsigned char* o) {
    return put_run_cell(
        run.cells[std::size_t{SJIS_BYTES.row_start[c]} + SJIS_BYTES.cell[t]],
        o);
  }
  static std::uint32_t put_slow_cell(const BlockRun& run, unsigned c,
                                     unsigned t, unsigned char* o) {
    unsigned char kind = 0;
    const CodeCell cell = big5_for_pair(
        static_cast<int>(c), static_cast<int>(t), run.space_subst, &kind);
    o[0] = cell.first;
    o[1] = cell.second;
    return tally_bits(kind);
  }
  static bool is_lead(unsigned c) { return is_sjis_lead(static_cast<int>(c)); }
  static bool is_trail(unsigned t) {
    return is_sjis_trail(static_cast<int>(t));
  }
  static bool is_slow_lead(unsigned c) { return !has_sjis_table_row(c); }
  static bool is_wide_single(unsigned c) {
    return is_half_width_kana(static_cast<int>(c));
  }
  static std::size_t put_wide_single(const BlockRun& run,
                                     const unsigned char* p, unsigned char* o,
                                     unsigned char* kind) {
    bool took_next = false;
    const CodeCell cell =
        big5_for_kana(p[0], p[1], run.space_subst, &took_next, kind);
    o[0] = cell.first;
    o[1] = cell.second;
    return took_next ? 2 : 1;
  }
};

}  // namespace

const RunCell* sjis_to_big5_cells(bool space_subst) {
  if (space_subst) {
    static const RunCells space(true);
    return space.cells;
  }
  static const RunCells plain(false);
  return plain.cells;
}

bool sjis_to_big5_step(const ConvertSettings& settings, const unsigned char* p,
                       const unsigned char* end, bool at_end, Unit* unit) {
  return char_step(SjisStep{settings.space_subst}, p, end, at_end,
                   settings.crlf, unit);
}

std::uint32_t sjis_to_big5_slow_pair(const BlockRun& run, unsigned c,
                                     unsigned t, unsigned char* o) {
  return SjisCode::put_slow_cell(run, c, t, o);
}

unsigned char* sjis_to_big5_steps(const BlockRun& run, bool crlf, bool count,
                                  const unsigned char*& p,
                                  const unsigned char* stop, unsigned char* o) {
  return steps_of<SjisCode>(run, crlf, count, p, stop, o);
}

}  // namespace zanver
