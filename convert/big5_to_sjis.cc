#include "convert/big5_to_sjis.h"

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

// BIG5 lead bytes: 0xA1-0xFE. Every other byte where a character starts
// (0x00-0xA0, 0xFF) is a single-byte character.
inline bool is_big5_lead(int c) {
  return is_big5_lead_byte(static_cast<unsigned>(c));
}

// BIG5 trail bytes: 0x40-0x7E, 0xA1-0xFE. Looked up in a table: the two
// ranges tested in turn cost a mispredicted branch on every other
// character of real text.
//
// Beside it, for the unpaged loop, the positions of pairs in
// Big5ToSjisTable (ByteTables).
constexpr ByteTables make_byte_tables() {
  ByteTables table{};
  for (unsigned b = 0; b < 256; ++b) {
    table.valid_trail[b] = is_big5_trail_byte(b);
    table.cell[b] = static_cast<unsigned char>(
        table.valid_trail[b] ? big5_to_sjis_position(0xA1, b) : 0);
    table.row_start[b] = static_cast<unsigned short>(
        is_big5_lead_byte(b) ? big5_to_sjis_position(b, 0x40) : 0);
  }
  return table;
}
constexpr ByteTables BIG5_BYTES = make_byte_tables();

inline bool is_big5_trail(int t) { return BIG5_BYTES.valid_trail[t]; }

// Whether a cell is not written as it stands: a user-area cell (first byte
// 0xEB or 0xEC) without -u, the marker with -s. Cell 0 (0xA140, the
// full-width space 0x81 0x40) never is.
inline bool cell_needs_substitute(CodeCell cell, bool user_chars,
                                  bool space_subst) {
  return (!user_chars && (cell.first == 0xEB || cell.first == 0xEC)) ||
         (space_subst && cell.first == UNMAPPABLE_MARKER.first);
}

// What is written in place of such a cell. Cells in the PC-98 user-defined
// area (lead 0xEB, 0xEC) are written as they stand only with -u. Without
// it, the pronouns have a JIS stand-in: EB A3, EB AF, EB D2 (ni, nin, ni)
// give 0x9B95 and EB A2 (ta) gives 0x91BC; the others are unmappable. The
// marker is recognised by its first byte alone.
inline CodeCell cell_substitute(CodeCell cell, bool user_chars,
                                bool space_subst) {
  if (!user_chars && (cell.first == 0xEB || cell.first == 0xEC)) {
    if (cell.first == 0xEB) {
      if (cell.second == 0xA3 || cell.second == 0xAF || cell.second == 0xD2) {
        return SJIS_YOU_FALLBACK;
      }
      if (cell.second == 0xA2) return SJIS_HE_FALLBACK;
    }
    return space_subst ? SJIS_FULLWIDTH_SPACE : UNMAPPABLE_MARKER;
  }
  return space_subst ? SJIS_FULLWIDTH_SPACE : cell;
}

// The kind of what is written for a cell of kind kind: a user-area cell
// without -u is written as another character (the pronouns' stand-ins) or
// as none.
inline unsigned char kind_written(CodeCell cell, unsigned char kind,
                                  bool user_chars) {
  if (user_chars || (cell.first != 0xEB && cell.first != 0xEC)) return kind;
  return cell_substitute(cell, false, false).first == UNMAPPABLE_MARKER.first
             ? CELL_UNMAPPED
             : CELL_FOLDED;
}

// The two bytes written for the pair (lead, trail), both in range, and
// their kind.
inline CodeCell sjis_for_pair(int lead, int trail, bool user_chars,
                              bool space_subst, unsigned char* kind) {
  const unsigned position = big5_to_sjis_position(static_cast<unsigned>(lead),
                                                  static_cast<unsigned>(trail));
  const CodeCell cell = Big5ToSjisTable[position];
  *kind = kind_written(cell, Big5ToSjisKinds[position], user_chars);
  if (cell_needs_substitute(cell, user_chars, space_subst)) {
    return cell_substitute(cell, user_chars, space_subst);
  }
  return cell;
}

// BIG5 for convert_char, with the -u and -s settings.
struct Big5Step {
  bool user_chars;
  bool space_subst;
  static bool is_lead(int c) { return is_big5_lead(c); }
  static bool is_trail(int t) { return is_big5_trail(t); }
  CodeCell pair(int c, int t, unsigned char* kind) const {
    return sjis_for_pair(c, t, user_chars, space_subst, kind);
  }
};

// The cells the block loop writes: Big5ToSjisTable with every cell that
// -u and -s change already changed, so that a pair is one read of it and
// needs no test, each with the kind of what it writes. Made once for each
// setting, on its first use, and constant from then on.
constexpr std::size_t CELLS = 94 * 157;
struct RunCells {
  RunCell cells[CELLS];
  RunCells(bool user_chars, bool space_subst);
};

RunCells::RunCells(bool user_chars, bool space_subst) : cells{} {
  // Every cell as it stands, or as -u and -s change it, with the kind of
  // what it writes.
  for (std::size_t i = 0; i < CELLS; ++i) {
    const CodeCell cell = Big5ToSjisTable[i];
    const CodeCell out = cell_needs_substitute(cell, user_chars, space_subst)
                             ? cell_substitute(cell, user_chars, space_subst)
                             : cell;
    cells[i] = run_cell(out.first, out.second,
                        kind_written(cell, Big5ToSjisKinds[i], user_chars));
  }
}

// BIG5 for the steps the block kernels leave (convert/block_steps.h); the
// cells come from the run's table.
struct Big5Code {
  // Any two bytes give a cell: row_start and cell are 0 for bytes that are
  // not lead or trail bytes.
  static std::uint32_t put_cell(const BlockRun& run, unsigned c, unsigned t,
                                unsigned char* o) {
    return put_run_cell(
        run.cells[std::size_t{BIG5_BYTES.row_start[c]} + BIG5_BYTES.cell[t]],
        o);
  }
  static std::uint32_t put_slow_cell(const BlockRun& run, unsigned c,
                                     unsigned t, unsigned char* o) {
    return put_cell(run, c, t, o);
  }
  static bool is_lead(unsigned c) { return is_big5_lead(static_cast<int>(c)); }
  static bool is_trail(unsigned t) {
    return is_big5_trail(static_cast<int>(t));
  }
  static bool is_slow_lead(unsigned) { return false; }
};

}  // namespace

const RunCell* big5_to_sjis_cells(bool user_chars, bool space_subst) {
  if (user_chars) {
    if (space_subst) {
      static const RunCells both(true, true);
      return both.cells;
    }
    static const RunCells user(true, false);
    return user.cells;
  }
  if (space_subst) {
    static const RunCells space(false, true);
    return space.cells;
  }
  static const RunCells plain(false, false);
  return plain.cells;
}

bool big5_to_sjis_step(const ConvertSettings& settings, const unsigned char* p,
                       const unsigned char* end, bool at_end, Unit* unit) {
  return char_step(Big5Step{settings.user_chars, settings.space_subst}, p, end,
                   at_end, settings.crlf, unit);
}

std::uint32_t big5_to_sjis_slow_pair(const BlockRun& run, unsigned c,
                                     unsigned t, unsigned char* o) {
  return Big5Code::put_slow_cell(run, c, t, o);
}

unsigned char* big5_to_sjis_steps(const BlockRun& run, bool crlf, bool count,
                                  const unsigned char*& p,
                                  const unsigned char* stop, unsigned char* o) {
  return steps_of<Big5Code>(run, crlf, count, p, stop, o);
}

}  // namespace zanver
