#include "convert/utf8_out.h"

#include <cstddef>
#include <cstdint>

#include "convert/byte_ranges.h"
#include "convert/utf8_common.h"
#include "tables/mapping_tables.h"
#include "tables/unicode_tables.h"

namespace zanver {

namespace {

// The two grids: rows of lead bytes, cells of trail bytes, then the 128
// single bytes 0x80..0xFF.
constexpr std::size_t BIG5_PAIRS = 94 * 157;
constexpr std::size_t SJIS_PAIRS = 59 * 188;
constexpr std::size_t SINGLES = 128;

// For each byte: whether it is a lead byte, a trail byte, where a lead
// byte's row starts and where a trail byte's cell is within a row.
struct GridBytes {
  bool lead[256];
  bool trail[256];
  unsigned short row_start[256];
  unsigned char cell[256];
};

constexpr GridBytes make_big5_bytes() {
  GridBytes g{};
  for (unsigned b = 0; b < 256; ++b) {
    g.lead[b] = is_big5_lead_byte(b);
    g.trail[b] = is_big5_trail_byte(b);
    g.row_start[b] =
        static_cast<unsigned short>(g.lead[b] ? (b - 0xA1) * 157 : 0);
    g.cell[b] = static_cast<unsigned char>(!g.trail[b] ? 0
                                           : b <= 0x7E ? b - 0x40
                                                       : b - 0xA1 + 63);
  }
  return g;
}

constexpr GridBytes make_sjis_bytes() {
  GridBytes g{};
  for (unsigned b = 0; b < 256; ++b) {
    g.lead[b] = is_sjis_lead_byte(b);
    g.trail[b] = is_sjis_trail_byte(b);
    const unsigned row = b <= 0x9F ? b - 0x81 : b <= 0xEE ? b - 0xC1 : b - 0xC2;
    g.row_start[b] = static_cast<unsigned short>(g.lead[b] ? row * 188 : 0);
    g.cell[b] = static_cast<unsigned char>(!g.trail[b] ? 0
                                           : b <= 0x7E ? b - 0x40
                                                       : b - 0x80 + 63);
  }
  return g;
}

constexpr GridBytes BIG5_BYTES = make_big5_bytes();
constexpr GridBytes SJIS_BYTES = make_sjis_bytes();

constexpr Utf8Cell utf8_cell(char32_t c, unsigned kind) {
  unsigned size = 0;
  const std::uint32_t bytes = utf8_bytes(c, &size);
  return bytes | Utf8Cell{size} << 32 | Utf8Cell{kind} << 40;
}

// A reading of 0 is a code that stands for no character.
Utf8Cell pair_cell(char32_t reading, unsigned kind, bool space_subst) {
  if (reading == 0) {
    return utf8_cell(space_subst ? IDEOGRAPHIC_SPACE : REPLACEMENT_CHAR,
                     CELL_UNMAPPED);
  }
  return utf8_cell(reading, kind);
}

// Single bytes 0x80..0xFF: their reading, else U+FFFD as a single byte
// (never the -s space: they are no code of the table).
Utf8Cell single_cell(char32_t reading) {
  return reading == 0 ? utf8_cell(REPLACEMENT_CHAR, UNIT_SINGLE)
                      : utf8_cell(reading, CELL_SAME);
}

struct Big5Utf8Cells {
  Utf8Cell cells[BIG5_PAIRS + SINGLES];
  explicit Big5Utf8Cells(bool space_subst) : cells{} {
    for (unsigned lead = 0xA1; lead <= 0xFE; ++lead) {
      for (unsigned t = 0; t < 256; ++t) {
        if (!is_big5_trail_byte(t)) continue;
        cells[BIG5_BYTES.row_start[lead] + BIG5_BYTES.cell[t]] =
            pair_cell(big5_reading(lead, t), CELL_SAME, space_subst);
      }
    }
    for (unsigned b = 0x80; b < 0x100; ++b) {
      cells[BIG5_PAIRS + b - 0x80] = single_cell(big5_byte_reading(b));
    }
  }
};

struct SjisUtf8Cells {
  Utf8Cell cells[SJIS_PAIRS + SINGLES];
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
    for (unsigned b = 0x80; b < 0x100; ++b) {
      cells[SJIS_PAIRS + b - 0x80] = single_cell(sjis_byte_reading(b));
    }
  }
};

inline std::uint32_t cell_bytes(Utf8Cell c) {
  return static_cast<std::uint32_t>(c);
}
inline unsigned cell_size(Utf8Cell c) { return (c >> 32) & 0xFF; }
inline unsigned cell_kind(Utf8Cell c) { return (c >> 40) & 0xFF; }

// The cell's bytes into u's output.
void unit_put_cell(Unit* u, Utf8Cell c) {
  const unsigned n = cell_size(c);
  for (unsigned i = 0; i < n; ++i) {
    u->out[u->out_size++] = static_cast<unsigned char>(cell_bytes(c) >> 8 * i);
  }
}

// An input byte where it is a single byte: ASCII as it stands (an LF as CR
// LF), any other byte through its single-byte cell.
void unit_put_single(Unit* u, const Utf8Cell* singles, unsigned b, bool crlf) {
  if (b >= 0x80) {
    unit_put_cell(u, singles[b - 0x80]);
    return;
  }
  if (crlf && b == 10) u->out[u->out_size++] = 13;
  u->out[u->out_size++] = static_cast<unsigned char>(b);
}

bool to_utf8_step(const GridBytes& g, std::size_t pairs, const Utf8Cell* cells,
                  bool crlf, const unsigned char* p, const unsigned char* end,
                  bool at_end, Unit* u) {
  const unsigned c = p[0];
  const Utf8Cell* const singles = cells + pairs;
  u->first = static_cast<unsigned char>(c);
  u->out_size = 0;
  const bool lead = g.lead[c];
  if (lead && end - p < 2 && !at_end) return false;
  if (!lead) {
    u->in_size = 1;
    u->width = 1;
    u->kind = c < 0x80
                  ? UNIT_SINGLE
                  : static_cast<unsigned char>(cell_kind(singles[c - 0x80]));
    unit_put_single(u, singles, c, crlf);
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
    unit_put_single(u, singles, t, crlf);
    return true;
  }
  const Utf8Cell cell = cells[g.row_start[c] + g.cell[t]];
  u->kind = static_cast<unsigned char>(cell_kind(cell));
  unit_put_cell(u, cell);
  return true;
}

constexpr std::uint32_t FFFD_BYTES = 0xBDBFEF;  // EF BF BD

template <bool kCrLf, bool kCount>
unsigned char* to_utf8_run(const GridBytes& g, std::size_t pairs,
                           const Utf8Cell* cells, Tally* tally,
                           const unsigned char*& p, const unsigned char* end,
                           unsigned char* o) {
  const Utf8Cell* const singles = cells + pairs;
  KindCounts n;
  const unsigned char* q = p;  // a local: no store through p at each write
  while (q < end) {
    const unsigned c = *q;
    if (c < 0x80) {
      o = counted_ascii_run<kCrLf, kCount>(q, end, o, &n);
      continue;
    }
    if (g.lead[c]) {
      // end[0] may be read: a lead byte at end[-1] takes it along.
      const unsigned t = q[1];
      q += 2;
      if (g.trail[t]) {
        const Utf8Cell cell = cells[g.row_start[c] + g.cell[t]];
        put_four(cell_bytes(cell), o);
        o += cell_size(cell);
        if (kCount) ++n.of[cell_kind(cell)];
        continue;
      }
      put_four(FFFD_BYTES, o);
      o += 3;
      if (kCount) ++n.of[UNIT_INVALID];
      if (t >= 0x80) {
        // A lead byte at end[-1] takes end[0] along: its room ends right
        // after these 3 bytes, so no store of 4.
        put_three(cell_bytes(singles[t - 0x80]), o);
        o += 3;
      } else {
        if (kCrLf && t == 10) *o++ = 13;
        *o++ = static_cast<unsigned char>(t);
      }
      continue;
    }
    // Every single byte 0x80..0xFF is 3 bytes of UTF-8.
    const Utf8Cell cell = singles[c - 0x80];
    put_four(cell_bytes(cell), o);
    o += 3;
    ++q;
    if (kCount) ++n.of[cell_kind(cell)];
  }
  p = q;
  if (kCount) n.add_to(tally);
  return o;
}

unsigned char* dispatch_run(const GridBytes& g, std::size_t pairs,
                            const Utf8Cell* cells, bool crlf, Tally* tally,
                            const unsigned char*& p, const unsigned char* end,
                            unsigned char* o) {
  return with_run_flags(crlf, tally != nullptr, [&](auto cr_lf, auto count) {
    return to_utf8_run<decltype(cr_lf)::value, decltype(count)::value>(
        g, pairs, cells, tally, p, end, o);
  });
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

unsigned char* big5_to_utf8_run(const Utf8Cell* cells, bool crlf, Tally* tally,
                                const unsigned char*& p,
                                const unsigned char* end, unsigned char* o) {
  return dispatch_run(BIG5_BYTES, BIG5_PAIRS, cells, crlf, tally, p, end, o);
}

unsigned char* sjis_to_utf8_run(const Utf8Cell* cells, bool crlf, Tally* tally,
                                const unsigned char*& p,
                                const unsigned char* end, unsigned char* o) {
  return dispatch_run(SJIS_BYTES, SJIS_PAIRS, cells, crlf, tally, p, end, o);
}

}  // namespace zanver
