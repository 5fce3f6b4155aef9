#include "convert/sjis_to_big5.h"

#include "cli/pager.h"
#include "cli/run_options.h"
#include "convert/lookup.h"

namespace {

// SJIS lead bytes: 0x81-0x9F, 0xE0-0xEE. Every other byte where a
// character starts (0x00-0x80, 0xA0-0xDF with the half-width katakana,
// 0xEF-0xFF) is a single-byte character.
inline bool is_sjis_lead(int c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEE);
}

// SJIS trail bytes: 0x40-0x7E, 0x80-0xFC.
inline bool is_sjis_trail(int t) {
  return (t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC);
}

// The PC-98 user-defined area: 0xEB9F-0xEBFC and 0xEC40-0xEC9E without
// 0xEC7F.
inline bool is_user_char(int lead, int trail) {
  if (lead == 0xEB) return trail >= 0x9F && trail <= 0xFC;
  if (lead == 0xEC) return trail >= 0x40 && trail <= 0x9E && trail != 0x7F;
  return false;
}

// The two bytes written for the pair (lead, trail), lead a lead byte and
// trail a trail byte.
inline CodeCell big5_for_pair(int lead, int trail, bool space_subst) {
  const unsigned char l = static_cast<unsigned char>(lead);
  const unsigned char t = static_cast<unsigned char>(trail);
  // User-defined characters always convert, whatever -u and -s say.
  if (is_user_char(lead, trail)) return lookup_user_char(l, t);
  // The rest of rows 0xEB and 0xEC holds no character: unmappable. (Its
  // bytes passed through would read as some unrelated hanzi in BIG5.)
  const CodeCell cell = (lead == 0xEB || lead == 0xEC)
                            ? UNMAPPABLE_MARKER
                            : lookup_sjis_to_big5(l, t);
  // The marker is recognised by its first byte alone.
  if (space_subst && cell.first == UNMAPPABLE_MARKER.first) {
    return BIG5_FULLWIDTH_SPACE;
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
void convert_loop(TextStream* in, TextStream* out, bool space_subst) {
  for (;;) {
    const int c = read_byte(in);
    if (c == END_OF_INPUT) return;
    if (!is_sjis_lead(c)) {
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
    if (!is_sjis_trail(t)) {
      // Not a character: both bytes unchanged, and t does not start the
      // next one.
      put(out, c);
      put(out, t);
      continue;
    }
    const CodeCell cell = big5_for_pair(c, t, space_subst);
    write_byte(out, cell.first);
    write_byte(out, cell.second);
  }
}

}  // namespace

void convert_sjis_to_big5(TextStream* in, TextStream* out) {
  const bool space_subst = run_options.space_subst != 0;
  if (pager_active()) {
    convert_loop<true>(in, out, space_subst);
  } else {
    convert_loop<false>(in, out, space_subst);
  }
}
