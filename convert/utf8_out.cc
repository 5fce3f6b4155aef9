#include "convert/utf8_out.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/byte_ranges.h"
#include "convert/kernels/directions.h"
#include "convert/utf8_common.h"
#include "tables/mapping_tables.h"
#include "tables/unicode_tables.h"

namespace zanver {

namespace {

// The two grids, in the order of the block directions' positions
// (convert/kernels/directions.h): rows of lead bytes, cells of trail
// bytes; then a cell for each of the 256 bytes.
constexpr std::size_t BIG5_PAIRS = BIG5_UTF8_PAIRS;
constexpr std::size_t SJIS_PAIRS = SJIS_UTF8_PAIRS;
constexpr std::size_t BYTES = 256;

// For each byte: whether it is a lead byte, a trail byte, where a lead
// byte's row starts and where a trail byte's cell is within a row.
struct GridBytes {
  bool lead[256];
  bool trail[256];
  unsigned short row_start[256];
  unsigned char cell[256];
};

constexpr GridBytes make_grid_bytes(const BlockDirection& d,
                                    bool (*lead)(unsigned),
                                    bool (*trail)(unsigned)) {
  const PositionRule& r = d.positions;
  GridBytes g{};
  for (unsigned b = 0; b < 256; ++b) {
    g.lead[b] = lead(b);
    g.trail[b] = trail(b);
    g.row_start[b] = static_cast<unsigned short>(
        g.lead[b] ? ((b ^ r.flip) - r.lead_lo) * r.row_length : 0);
    g.cell[b] = static_cast<unsigned char>(
        !g.trail[b] ? 0
                    : b - r.trail_lo - (b > r.gap_after ? r.gap_length : 0));
  }
  return g;
}

constexpr GridBytes BIG5_BYTES =
    make_grid_bytes(BIG5_TO_UTF8_BLOCKS, is_big5_lead_byte, is_big5_trail_byte);
constexpr GridBytes SJIS_BYTES =
    make_grid_bytes(SJIS_TO_UTF8_BLOCKS, is_sjis_lead_byte, is_sjis_trail_byte);

constexpr Utf8Cell utf8_cell(char32_t c, unsigned kind,
                             std::uint32_t tally = 0) {
  unsigned size = 0;
  const std::uint32_t bytes = utf8_bytes(c, &size);
  return bytes | Utf8Cell{size} << 32 | Utf8Cell{kind} << 36 |
         Utf8Cell{tally} << 40;
}

// A reading of 0 is a code that stands for no character.
Utf8Cell pair_cell(char32_t reading, unsigned kind, bool space_subst) {
  if (reading == 0) {
    return utf8_cell(space_subst ? IDEOGRAPHIC_SPACE : REPLACEMENT_CHAR,
                     CELL_UNMAPPED, tally_bits(CELL_UNMAPPED));
  }
  return utf8_cell(reading, kind, tally_bits(kind));
}

// The cell of byte b where it is a unit of its own: a single byte 0x80..0xFF
// by its reading, else U+FFFD as a single byte (never the -s space: they
// are no code of the table); a lead byte (with an invalid trail byte) as
// U+FFFD; ASCII as it stands, an LF as CR LF (the block loop's, with CR
// LF only).
Utf8Cell byte_cell(unsigned b, bool lead, char32_t reading) {
  if (b < 0x80) {
    return b == 10 ? (0x0A0Du | Utf8Cell{2} << 32 | Utf8Cell{UNIT_SINGLE} << 36)
                   : utf8_cell(b, UNIT_SINGLE);
  }
  if (lead) return utf8_cell(REPLACEMENT_CHAR, UNIT_INVALID);
  return reading == 0 ? utf8_cell(REPLACEMENT_CHAR, UNIT_SINGLE)
                      : utf8_cell(reading, CELL_SAME, TALLY_TABLED);
}

struct Big5Utf8Cells {
  Utf8Cell cells[BIG5_PAIRS + BYTES];
  explicit Big5Utf8Cells(bool space_subst) : cells{} {
    for (unsigned lead = 0xA1; lead <= 0xFE; ++lead) {
      for (unsigned t = 0; t < 256; ++t) {
        if (!is_big5_trail_byte(t)) continue;
        cells[BIG5_BYTES.row_start[lead] + BIG5_BYTES.cell[t]] =
            pair_cell(big5_reading(lead, t), CELL_SAME, space_subst);
      }
    }
    for (unsigned b = 0; b < BYTES; ++b) {
      cells[BIG5_PAIRS + b] =
          byte_cell(b, BIG5_BYTES.lead[b], b < 0x80 ? 0 : big5_byte_reading(b));
    }
  }
};

struct SjisUtf8Cells {
  Utf8Cell cells[SJIS_PAIRS + BYTES];
  SjisUtf8Cells(bool user_chars, bool space_subst) : cells{} {
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
      if (!is_sjis_lead_byte(lead)) continue;
      for (unsigned t = 0; t < 256; ++t) {
        if (!is_sjis_trail_byte(t)) continue;
        const unsigned kind =
            is_sjis_user_code(lead, t) ? CELL_USER : CELL_SAME;
        cells[SJIS_BYTES.row_start[lead] + SJIS_BYTES.cell[t]] =
            pair_cell(sjis_reading(lead, t, user_chars), kind, space_subst);
      }
    }
    for (unsigned b = 0; b < BYTES; ++b) {
      cells[SJIS_PAIRS + b] =
          byte_cell(b, SJIS_BYTES.lead[b], b < 0x80 ? 0 : sjis_byte_reading(b));
    }
  }
};

inline std::uint32_t cell_bytes(Utf8Cell c) {
  return static_cast<std::uint32_t>(c);
}
inline unsigned cell_size(Utf8Cell c) { return (c >> 32) & 15; }
inline unsigned cell_kind(Utf8Cell c) { return (c >> 36) & 15; }

// The cell's bytes into u's output.
void unit_put_cell(Unit* u, Utf8Cell c) {
  const unsigned n = cell_size(c);
  for (unsigned i = 0; i < n; ++i) {
    u->out[u->out_size++] = static_cast<unsigned char>(cell_bytes(c) >> 8 * i);
  }
}

// An input byte where it is a single byte: ASCII as it stands (an LF as CR
// LF), any other byte through its cell.
void unit_put_single(Unit* u, const Utf8Cell* bytes, unsigned b, bool crlf) {
  if (b >= 0x80) {
    unit_put_cell(u, bytes[b]);
    return;
  }
  if (crlf && b == 10) u->out[u->out_size++] = 13;
  u->out[u->out_size++] = static_cast<unsigned char>(b);
}

bool to_utf8_step(const GridBytes& g, std::size_t pairs, const Utf8Cell* cells,
                  bool crlf, const unsigned char* p, const unsigned char* end,
                  bool at_end, Unit* u) {
  const unsigned c = p[0];
  const Utf8Cell* const bytes = cells + pairs;
  u->first = static_cast<unsigned char>(c);
  u->out_size = 0;
  const bool lead = g.lead[c];
  if (lead && end - p < 2 && !at_end) return false;
  if (!lead) {
    u->in_size = 1;
    u->width = 1;
    u->kind = c < 0x80 ? UNIT_SINGLE
                       : static_cast<unsigned char>(cell_kind(bytes[c]));
    unit_put_single(u, bytes, c, crlf);
    return true;
  }
  if (end - p < 2) {
    u->in_size = 1;
    u->width = 1;
    u->kind = UNIT_LONE;
    unit_put_cell(u, utf8_cell(REPLACEMENT_CHAR, UNIT_LONE));
    return true;
  }
  const unsigned t = p[1];
  u->in_size = 2;
  u->width = 2;
  if (!g.trail[t]) {
    u->kind = UNIT_INVALID;
    unit_put_cell(u, utf8_cell(REPLACEMENT_CHAR, UNIT_INVALID));
    unit_put_single(u, bytes, t, crlf);
    return true;
  }
  const Utf8Cell cell = cells[g.row_start[c] + g.cell[t]];
  u->kind = static_cast<unsigned char>(cell_kind(cell));
  unit_put_cell(u, cell);
  return true;
}

// The block loop's steps: the characters from p up to the first that
// ends at or after stop (stop[0] may be read), each through the step.
unsigned char* to_utf8_steps(const GridBytes& g, std::size_t pairs,
                             const BlockRun& run, bool crlf, bool count,
                             const unsigned char*& p, const unsigned char* stop,
                             unsigned char* o) {
  while (p < stop) {
    Unit u{};
    to_utf8_step(g, pairs, run.wide_cells, crlf, p, stop + 1, false, &u);
    std::memcpy(o, u.out, u.out_size);
    o += u.out_size;
    p += u.in_size;
    if (count) tally_unit(run.tally, u.kind);
  }
  return o;
}

}  // namespace

const Utf8Cell* big5_utf8_cells(bool space_subst) {
  static const Big5Utf8Cells plain(false);
  static const Big5Utf8Cells space(true);
  return space_subst ? space.cells : plain.cells;
}

const Utf8Cell* sjis_utf8_cells(bool user_chars, bool space_subst) {
  static const SjisUtf8Cells plain(false, false);
  static const SjisUtf8Cells user(true, false);
  static const SjisUtf8Cells space(false, true);
  static const SjisUtf8Cells both(true, true);
  if (user_chars) return space_subst ? both.cells : user.cells;
  return space_subst ? space.cells : plain.cells;
}

bool big5_to_utf8_step(const Utf8Cell* cells, bool crlf, const unsigned char* p,
                       const unsigned char* end, bool at_end, Unit* unit) {
  return to_utf8_step(BIG5_BYTES, BIG5_PAIRS, cells, crlf, p, end, at_end,
                      unit);
}

bool sjis_to_utf8_step(const Utf8Cell* cells, bool crlf, const unsigned char* p,
                       const unsigned char* end, bool at_end, Unit* unit) {
  return to_utf8_step(SJIS_BYTES, SJIS_PAIRS, cells, crlf, p, end, at_end,
                      unit);
}

unsigned char* big5_to_utf8_steps(const BlockRun& run, bool crlf, bool count,
                                  const unsigned char*& p,
                                  const unsigned char* stop, unsigned char* o) {
  return to_utf8_steps(BIG5_BYTES, BIG5_PAIRS, run, crlf, count, p, stop, o);
}

unsigned char* sjis_to_utf8_steps(const BlockRun& run, bool crlf, bool count,
                                  const unsigned char*& p,
                                  const unsigned char* stop, unsigned char* o) {
  return to_utf8_steps(SJIS_BYTES, SJIS_PAIRS, run, crlf, count, p, stop, o);
}

}  // namespace zanver
