#include "convert/utf8_in.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/big5_to_sjis.h"
#include "convert/char_step.h"
#include "convert/kernels/directions.h"
#include "convert/lookup.h"
#include "convert/sjis_to_big5.h"
#include "convert/utf8_common.h"
#include "tables/mapping_tables.h"
#include "tables/unicode_tables.h"

namespace zanver {

namespace {

// A cell of the run table, as one number: the first byte written (bits
// 0-7), the second (bits 8-15), the unit's kind (bits 16-23) and flags
// (bits 24-31).
constexpr std::uint32_t ONE_BYTE = 1u << 24;  // only the first byte written
constexpr std::uint32_t SLOW = 2u << 24;      // the step decides (a kana for
                                              // BIG5, which a mark may join)
constexpr std::size_t BMP = 0x10000;

constexpr std::uint32_t in_cell(CodeCell c, unsigned kind, bool one_byte) {
  return std::uint32_t{c.first} | std::uint32_t{c.second} << 8 | kind << 16 |
         (one_byte ? ONE_BYTE : 0);
}

// The output for a pair of the other code, as that code's converter
// writes it (a single pair: its step over the two bytes), with the kind it
// gives; a cell the target code reads as another code point than c is
// folded.
template <class Step, class Reading>
std::uint32_t through_other_code(CodeCell other, char32_t c, Step step,
                                 Reading reading) {
  const unsigned char pair[2] = {other.first, other.second};
  Unit u{};
  step(pair, pair + 2, &u);
  unsigned kind = u.kind;
  const CodeCell out = {u.out[0], u.out[1]};
  if ((kind == CELL_SAME || kind == CELL_USER) &&
      reading(out.first, out.second) != c) {
    kind = CELL_FOLDED;
  }
  return in_cell(out, kind, false);
}

std::uint32_t unmapped_cell(bool space_subst, CodeCell space) {
  return in_cell(space_subst ? space : UNMAPPABLE_MARKER, CELL_UNMAPPED, false);
}

// The Shift-JIS written for c (U+0080 on, no surrogate).
std::uint32_t sjis_cell_of(const ConvertSettings& s, char32_t c) {
  if (s.user_chars) {
    const CodeCell user = sjis_user_cell_for(c);
    if (!is_no_cell(user)) return in_cell(user, CELL_USER, false);
  }
  const CodeCell own = sjis_cell_for(c);
  if (!is_no_cell(own)) {
    return in_cell(own, CELL_SAME, is_single_byte_cell(own));
  }
  const CodeCell big5 = big5_cell_for(c);
  if (!is_no_cell(big5)) {
    return through_other_code(
        big5, c,
        [&](const unsigned char* p, const unsigned char* end, Unit* u) {
          big5_to_sjis_step(s, p, end, true, u);
        },
        [&](unsigned l, unsigned t) {
          return sjis_reading(l, t, s.user_chars);
        });
  }
  return unmapped_cell(s.space_subst, SJIS_FULLWIDTH_SPACE);
}

// The BIG5 written for c (U+0080 on, no surrogate); a half-width katakana
// is SLOW, the step's to write.
std::uint32_t big5_cell_of(const ConvertSettings& s, char32_t c) {
  const CodeCell own = big5_cell_for(c);
  if (!is_no_cell(own)) return in_cell(own, CELL_SAME, false);
  const CodeCell sjis = sjis_cell_for(c);
  if (is_single_byte_cell(sjis)) return SLOW;
  if (!is_no_cell(sjis)) {
    return through_other_code(
        sjis, c,
        [&](const unsigned char* p, const unsigned char* end, Unit* u) {
          sjis_to_big5_step(s, p, end, true, u);
        },
        [](unsigned l, unsigned t) { return big5_reading(l, t); });
  }
  return unmapped_cell(s.space_subst, BIG5_FULLWIDTH_SPACE);
}

ConvertSettings cell_settings(bool user_chars, bool space_subst) {
  ConvertSettings s{};
  s.user_chars = user_chars;
  s.space_subst = space_subst;
  return s;
}

// The bytes a cell writes, as the run loop reads them: the first in bits
// 0-7, the second in bits 8-15; 0 for a cell of one byte and for SLOW,
// which the step writes. (So the loop always writes two bytes, and the
// place of the next character's does not wait for the table.)
std::uint16_t run_bytes(std::uint32_t cell) {
  return static_cast<std::uint16_t>(
      (cell & (SLOW | ONE_BYTE)) != 0 ? 0 : cell & 0xFFFF);
}

// Back from the two tables to the cell, where they have it (its bytes are
// not 0).
std::uint32_t cell_at(const Utf8InCells& t, char32_t c) {
  return t.bytes[c] | std::uint32_t{t.kind[c]} << 16;
}

template <class CellOf>
void fill_cells(Utf8InCells* t, bool user_chars, bool space_subst,
                CellOf cell_of) {
  const ConvertSettings s = cell_settings(user_chars, space_subst);
  for (char32_t c = 0x80; c < BMP; ++c) {
    // Surrogates: SLOW, for the step to refuse as ill-formed.
    const std::uint32_t cell = c < 0xD800 || c > 0xDFFF ? cell_of(s, c) : SLOW;
    t->bytes[c] = run_bytes(cell);
    t->kind[c] = static_cast<unsigned char>(cell >> 16);
  }
}

struct SjisInCells {
  Utf8InCells t;
  SjisInCells(bool user_chars, bool space_subst) : t{} {
    fill_cells(&t, user_chars, space_subst, sjis_cell_of);
  }
};

struct Big5InCells {
  Utf8InCells t;
  explicit Big5InCells(bool space_subst) : t{} {
    fill_cells(&t, false, space_subst, big5_cell_of);
  }
};

// The length of the sequence that c starts (2..4), 0 for a byte that
// starts none, and the range its second byte must lie in.
struct SequenceStart {
  int size;
  unsigned char lo, hi;
};

constexpr SequenceStart sequence_start(unsigned c) {
  if (c >= 0xC2 && c <= 0xDF) return {2, 0x80, 0xBF};
  if (c == 0xE0) return {3, 0xA0, 0xBF};  // no overlong form
  if (c == 0xED) return {3, 0x80, 0x9F};  // no surrogate
  if (c >= 0xE1 && c <= 0xEF) return {3, 0x80, 0xBF};
  if (c == 0xF0) return {4, 0x90, 0xBF};  // no overlong form
  if (c >= 0xF1 && c <= 0xF3) return {4, 0x80, 0xBF};
  if (c == 0xF4) return {4, 0x80, 0x8F};  // not beyond U+10FFFF
  return {0, 0, 0};
}

void put_cell(Unit* u, std::uint32_t cell) {
  u->out[0] = static_cast<unsigned char>(cell);
  u->out_size = 1;
  if ((cell & ONE_BYTE) == 0) {
    u->out[1] = static_cast<unsigned char>(cell >> 8);
    u->out_size = 2;
  }
  u->kind = static_cast<unsigned char>(cell >> 16);
  u->width = static_cast<unsigned char>(u->out_size);
}

// Whether [q, end) are the first bytes of a voiced or semi-voiced mark
// (EF BE 9E, EF BE 9F), all of them or a start cut off by end.
int mark_after(const unsigned char* q, const unsigned char* end,
               bool* cut_off) {
  static constexpr unsigned char MARK[2] = {0xEF, 0xBE};
  *cut_off = false;
  for (int i = 0; i < 2; ++i) {
    if (q + i == end) {
      *cut_off = true;
      return 0;
    }
    if (q[i] != MARK[i]) return 0;
  }
  if (q + 2 == end) {
    *cut_off = true;
    return 0;
  }
  return q[2] == 0x9E ? 0xDE : q[2] == 0x9F ? 0xDF : 0;
}

// A half-width katakana c for BIG5, as the Shift-JIS to BIG5 converter
// writes its byte, with a mark after it if they make one character. False
// when the bytes after it may still be a mark.
bool big5_for_kana(const ConvertSettings& s, char32_t c, const unsigned char* q,
                   const unsigned char* end, bool at_end, Unit* u) {
  bool cut_off = false;
  const int mark = mark_after(q, end, &cut_off);
  if (cut_off && !at_end) return false;
  const unsigned char bytes[2] = {
      static_cast<unsigned char>(0xA1 + (c - 0xFF61)),
      static_cast<unsigned char>(mark)};
  Unit k{};
  sjis_to_big5_step(s, bytes, bytes + (mark != 0 ? 2 : 1), true, &k);
  u->out[0] = k.out[0];
  u->out[1] = k.out[1];
  u->out_size = 2;
  u->kind = k.kind;
  u->width = 2;
  if (k.in_size == 2) u->in_size = 6;
  return true;
}

template <bool kToBig5>
bool utf8_step(const ConvertSettings& s, const Utf8InCells& cells,
               const unsigned char* p, const unsigned char* end, bool at_end,
               bool at_start, Unit* u) {
  const unsigned c = p[0];
  u->first = static_cast<unsigned char>(c);
  u->out_size = 0;
  if (c < 0x80) {
    u->in_size = 1;
    u->width = 1;
    u->kind = UNIT_SINGLE;
    unit_put(u, static_cast<unsigned char>(c), s.crlf);
    return true;
  }
  const SequenceStart start = sequence_start(c);
  int taken = 1;
  bool cut = false;
  while (taken < start.size) {
    if (p + taken == end) {
      if (!at_end) return false;
      cut = true;
      break;
    }
    const unsigned b = p[taken];
    const unsigned lo = taken == 1 ? start.lo : 0x80;
    const unsigned hi = taken == 1 ? start.hi : 0xBF;
    if (b < lo || b > hi) break;
    ++taken;
  }
  u->in_size = static_cast<unsigned char>(taken);
  if (start.size == 0 || taken < start.size) {
    u->kind = cut ? UNIT_LONE : UNIT_INVALID;
    u->width = 2;
    u->out[0] = UNMAPPABLE_MARKER.first;
    u->out[1] = UNMAPPABLE_MARKER.second;
    u->out_size = 2;
    return true;
  }
  char32_t cp = c & (0x7F >> start.size);
  for (int i = 1; i < start.size; ++i) cp = cp << 6 | (p[i] & 0x3F);
  if (at_start && cp == 0xFEFF) {
    u->kind = UNIT_BOM;
    u->width = 0;
    return true;
  }
  const std::uint32_t cell = cp < BMP && cells.bytes[cp] != 0
                                 ? cell_at(cells, cp)
                             : kToBig5 ? big5_cell_of(s, cp)
                                       : sjis_cell_of(s, cp);
  if (kToBig5 && (cell & SLOW) != 0) {
    return big5_for_kana(s, cp, p + taken, end, at_end, u);
  }
  put_cell(u, cell);
  return true;
}

// The block loop's steps (convert/kernels/directions.h): the unit at p
// and those after it while p < stop and the bytes are continuation bytes
// or within 3 bytes of a lead byte taken (which its sequence could have
// claimed), each through the step, which may read up to stop + 7.
template <bool kToBig5>
unsigned char* utf8_steps(const BlockRun& run, bool crlf, bool count,
                          const unsigned char*& p, const unsigned char* stop,
                          unsigned char* o) {
  ConvertSettings s{};
  s.user_chars = run.user_chars;
  s.space_subst = run.space_subst;
  s.crlf = crlf;
  const unsigned char* claimed = p + 1;
  do {
    if (*p >= 0xC0 && p + 3 > claimed) claimed = p + 3;
    Unit u{};
    if (!utf8_step<kToBig5>(s, *run.utf8_cells, p, stop + 7, false, false,
                            &u)) {
      break;
    }
    std::memcpy(o, u.out, u.out_size);
    o += u.out_size;
    p += u.in_size;
    if (count) tally_unit(run.tally, u.kind);
  } while (p < stop && (p < claimed || (*p & 0xC0) == 0x80));
  return o;
}

}  // namespace

const Utf8InCells* utf8_to_sjis_cells(bool user_chars, bool space_subst) {
  static const SjisInCells plain(false, false);
  static const SjisInCells user(true, false);
  static const SjisInCells space(false, true);
  static const SjisInCells both(true, true);
  if (user_chars) return space_subst ? &both.t : &user.t;
  return space_subst ? &space.t : &plain.t;
}

const Utf8InCells* utf8_to_big5_cells(bool space_subst) {
  static const Big5InCells plain(false);
  static const Big5InCells space(true);
  return space_subst ? &space.t : &plain.t;
}

bool utf8_to_sjis_step(const ConvertSettings& settings,
                       const Utf8InCells* cells, const unsigned char* p,
                       const unsigned char* end, bool at_end, bool at_start,
                       Unit* unit) {
  return utf8_step<false>(settings, *cells, p, end, at_end, at_start, unit);
}

bool utf8_to_big5_step(const ConvertSettings& settings,
                       const Utf8InCells* cells, const unsigned char* p,
                       const unsigned char* end, bool at_end, bool at_start,
                       Unit* unit) {
  return utf8_step<true>(settings, *cells, p, end, at_end, at_start, unit);
}

unsigned char* utf8_to_sjis_steps(const BlockRun& run, bool crlf, bool count,
                                  const unsigned char*& p,
                                  const unsigned char* stop, unsigned char* o) {
  return utf8_steps<false>(run, crlf, count, p, stop, o);
}

unsigned char* utf8_to_big5_steps(const BlockRun& run, bool crlf, bool count,
                                  const unsigned char*& p,
                                  const unsigned char* stop, unsigned char* o) {
  return utf8_steps<true>(run, crlf, count, p, stop, o);
}

}  // namespace zanver
