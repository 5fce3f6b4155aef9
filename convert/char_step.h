#ifndef ZANVER_CONVERT_CHAR_STEP_H
#define ZANVER_CONVERT_CHAR_STEP_H

// The character step both converters share: a single byte is copied, a
// lead byte with a valid trail byte is converted, a lead byte with an
// invalid trail byte is copied with it (the trail byte does not start the
// next character), and a lead byte cut off by the end of the input is
// written alone.

#include <cstddef>

#include "convert/block_steps.h"
#include "convert/convert_settings.h"
#include "tables/code_cell.h"

namespace zanver {

// Puts b into u's output; an LF as CR LF with crlf.
inline void unit_put(Unit* u, unsigned char b, bool crlf) {
  if (crlf && b == 10) u->out[u->out_size++] = 13;
  u->out[u->out_size++] = b;
}

// The character that starts at p, with [p, end) the input at hand (p <
// end), into u. False when it may go on past end (a lead byte, or a single
// byte that may take the next along, is last) and the input does not end
// there (!at_end): nothing is decided then. Code gives is_lead(int c),
// is_trail(int t) and pair(int c, int t), the cell written for a valid
// pair; and where it has them (HasWideSingles), is_wide_single(int c) and
// wide_single(int c, int next, bool* took_next), the cell written for such
// a single byte, given the byte after it (or -1 at the end), which it may
// take along as part of the same unit.
template <class Code>
bool char_step(const Code& code, const unsigned char* p,
               const unsigned char* end, bool at_end, bool crlf, Unit* u) {
  const unsigned char c = p[0];
  u->first = c;
  u->out_size = 0;
  if constexpr (HasWideSingles<Code>::value) {
    if (code.is_wide_single(c)) {
      if (end - p < 2 && !at_end) return false;
      bool took_next = false;
      const CodeCell cell =
          code.wide_single(c, end - p < 2 ? -1 : p[1], &took_next, &u->kind);
      u->in_size = took_next ? 2 : 1;
      u->width = 2;
      u->out[0] = cell.first;
      u->out[1] = cell.second;
      u->out_size = 2;
      return true;
    }
  }
  const bool lead = code.is_lead(c);
  if (lead && end - p < 2 && !at_end) return false;
  if (!lead || end - p < 2) {
    u->in_size = 1;
    u->width = 1;
    u->kind = lead ? UNIT_LONE : UNIT_SINGLE;
    unit_put(u, c, crlf);
    return true;
  }
  const unsigned char t = p[1];
  u->in_size = 2;
  u->width = 2;
  if (!code.is_trail(t)) {
    u->kind = UNIT_INVALID;
    unit_put(u, c, crlf);
    unit_put(u, t, crlf);
    return true;
  }
  const CodeCell cell = code.pair(c, t, &u->kind);
  u->out[0] = cell.first;
  u->out[1] = cell.second;
  u->out_size = 2;
  return true;
}

}  // namespace zanver

#endif
