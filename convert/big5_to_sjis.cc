#include "convert/big5_to_sjis.h"

#include "cli/pager.h"
#include "cli/run_options.h"
#include "convert/lookup.h"

namespace {

// BIG5 lead bytes: 0xA1-0xFE. Every other byte where a character starts
// (0x00-0xA0, 0xFF) is a single-byte character.
inline bool is_big5_lead(int c) { return c >= 0xA1 && c <= 0xFE; }

// BIG5 trail bytes: 0x40-0x7E, 0xA1-0xFE.
inline bool is_big5_trail(int t) {
  return (t >= 0x40 && t <= 0x7E) || (t >= 0xA1 && t <= 0xFE);
}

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

// The character loop. With kPaged every unit is reported to the pager
// once, before any byte of it is written; without it the calls are left
// out, since they could do nothing.
template <bool kPaged>
void convert_loop(TextStream* in, TextStream* out, bool user_chars,
                  bool space_subst) {
  for (;;) {
    const int c = read_byte(in);
    if (c == END_OF_INPUT) return;
    if (!is_big5_lead(c)) {
      if constexpr (kPaged) pager_account(c, 1);
      put(out, c);
      continue;
    }
    const int t = read_byte(in);
    if (t == END_OF_INPUT) {
      // A lead byte cut off by the end of the input is written alone.
      if constexpr (kPaged) pager_account(c, 1);
      put(out, c);
      return;
    }
    if constexpr (kPaged) pager_account(c, 2);
    if (!is_big5_trail(t)) {
      // Not a character: both bytes unchanged, and t does not start the
      // next one.
      put(out, c);
      put(out, t);
      continue;
    }
    const CodeCell cell = sjis_for_pair(c, t, user_chars, space_subst);
    write_byte(out, cell.first);
    write_byte(out, cell.second);
  }
}

}  // namespace

void convert_big5_to_sjis(TextStream* in, TextStream* out) {
  const bool user_chars = run_options.user_chars != 0;
  const bool space_subst = run_options.space_subst != 0;
  if (pager_active()) {
    convert_loop<true>(in, out, user_chars, space_subst);
  } else {
    convert_loop<false>(in, out, user_chars, space_subst);
  }
}
