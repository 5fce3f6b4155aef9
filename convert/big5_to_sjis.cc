#include "convert/big5_to_sjis.h"

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "cli/pager.h"
#include "cli/run_options.h"
#include "convert/lookup.h"

namespace {

// BIG5 lead bytes: 0xA1-0xFE. Every other byte where a character starts
// (0x00-0xA0, 0xFF) is a single-byte character.
inline bool is_big5_lead(int c) { return c >= 0xA1 && c <= 0xFE; }

// BIG5 trail bytes: 0x40-0x7E, 0xA1-0xFE. Looked up in a table: the two
// ranges tested in turn cost a mispredicted branch on every other
// character of real text.
struct TrailTable {
  bool valid[256];
};
constexpr TrailTable make_trail_table() {
  TrailTable table{};
  for (int t = 0; t < 256; ++t) {
    table.valid[t] = (t >= 0x40 && t <= 0x7E) || (t >= 0xA1 && t <= 0xFE);
  }
  return table;
}
constexpr TrailTable BIG5_TRAIL = make_trail_table();

inline bool is_big5_trail(int t) { return BIG5_TRAIL.valid[t]; }

// The two bytes written for the pair (lead, trail), both in range.
inline CodeCell sjis_for_pair(int lead, int trail, bool user_chars,
                              bool space_subst) {
  const CodeCell cell = lookup_big5_to_sjis(static_cast<unsigned char>(lead),
                                            static_cast<unsigned char>(trail));
  // Cells in the PC-98 user-defined area (lead 0xEB, 0xEC) are written as
  // they stand only with -u. Without it, the pronouns have a JIS stand-in:
  // EB A3, EB AF, EB D2 (ni, nin, ni) give 0x9B95 and EB A2 (ta) gives
  // 0x91BC; the others are unmappable.
  if (!user_chars && (cell.first == 0xEB || cell.first == 0xEC)) {
    if (cell.first == 0xEB) {
      if (cell.second == 0xA3 || cell.second == 0xAF || cell.second == 0xD2) {
        return SJIS_YOU_FALLBACK;
      }
      if (cell.second == 0xA2) return SJIS_HE_FALLBACK;
    }
    return space_subst ? SJIS_FULLWIDTH_SPACE : UNMAPPABLE_MARKER;
  }
  // The marker is recognised by its first byte alone.
  if (space_subst && cell.first == UNMAPPABLE_MARKER.first) {
    return SJIS_FULLWIDTH_SPACE;
  }
  return cell;
}

inline void put(TextStream* out, int b) {
  write_byte(out, static_cast<unsigned char>(b));
}

// One character, through read_byte and write_byte; false at the end of the
// input. With kPaged the character is reported to the pager once, before
// any byte of it is written; without it the calls are left out, since they
// could do nothing.
template <bool kPaged>
bool convert_one(TextStream* in, TextStream* out, bool user_chars,
                 bool space_subst) {
  const int c = read_byte(in);
  if (c == END_OF_INPUT) return false;
  if (!is_big5_lead(c)) {
    if constexpr (kPaged) pager_account(c, 1);
    put(out, c);
    return true;
  }
  const int t = read_byte(in);
  if (t == END_OF_INPUT) {
    // A lead byte cut off by the end of the input is written alone.
    if constexpr (kPaged) pager_account(c, 1);
    put(out, c);
    return false;
  }
  if constexpr (kPaged) pager_account(c, 2);
  if (!is_big5_trail(t)) {
    // Not a character: both bytes unchanged, and t does not start the
    // next one.
    put(out, c);
    put(out, t);
    return true;
  }
  const CodeCell cell = sjis_for_pair(c, t, user_chars, space_subst);
  write_byte(out, cell.first);
  write_byte(out, cell.second);
  return true;
}

// The same loop without the pager, a run of characters at a time straight
// between the two stream buffers: as many characters as the input buffer
// holds whole and the output buffer has room for (at most two bytes out
// per byte in, an LF being CR LF), then one character through convert_one,
// which also refills the input and passes on the output.
void convert_unpaged(TextStream* in, TextStream* out, bool user_chars,
                     bool space_subst) {
  for (;;) {
    const unsigned char* p = in->next;
    const std::size_t avail = static_cast<std::size_t>(in->limit - p);
    if (avail >= 2) {
      const std::size_t run = std::min(avail - 1, output_room(out) / 2 - 1);
      // p < end leaves p[1] inside the buffer.
      const unsigned char* const end = p + run;
      unsigned char* o = out->fill;
      while (p < end) {
        const unsigned char c = *p;
        if (!is_big5_lead(c)) {
          if (c == 10) *o++ = 13;
          *o++ = c;
          p += 1;
          continue;
        }
        const unsigned char t = p[1];
        p += 2;
        if (!is_big5_trail(t)) {
          *o++ = c;
          if (t == 10) *o++ = 13;
          *o++ = t;
          continue;
        }
        const CodeCell cell = sjis_for_pair(c, t, user_chars, space_subst);
        std::memcpy(o, &cell, 2);  // first, then second
        o += 2;
      }
      in->next = const_cast<unsigned char*>(p);
      advance_fill(out, o);
    }
    if (!convert_one<false>(in, out, user_chars, space_subst)) return;
  }
}

}  // namespace

void convert_big5_to_sjis(TextStream* in, TextStream* out) {
  const bool user_chars = run_options.user_chars != 0;
  const bool space_subst = run_options.space_subst != 0;
  if (pager_active()) {
    while (convert_one<true>(in, out, user_chars, space_subst)) {
    }
  } else if (out->kind == STREAM_CONSOLE) {
    // A console passes each line on at once: byte by byte.
    while (convert_one<false>(in, out, user_chars, space_subst)) {
    }
  } else {
    convert_unpaged(in, out, user_chars, space_subst);
  }
}
