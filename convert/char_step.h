#ifndef ZANVER_CONVERT_CHAR_STEP_H
#define ZANVER_CONVERT_CHAR_STEP_H

// The character step both converters share, through read_byte and
// write_byte: a single byte is copied, a lead byte with a valid trail byte
// is converted, a lead byte with an invalid trail byte is copied with it
// (the trail byte does not start the next character), and a lead byte cut
// off by the end of the input is written alone.

#include <algorithm>
#include <cstddef>

#include "cli/pager.h"
#include "convert/block_bits.h"
#include "convert/code_cell.h"
#include "convert/wide_blocks.h"
#include "io/text_stream.h"

// One character from in to out; false at the end of the input. Code gives
// is_lead(int c), is_trail(int t) and pair(int c, int t), the cell written
// for a valid pair; and where it has them (HasWideSingles),
// is_wide_single(int c) and wide_single(int c, int next, bool* took_next),
// the cell written for such a single byte, given the byte after it (or
// END_OF_INPUT), which it may take along as part of the same unit. With
// kPaged the character is reported to the pager once, before any byte of
// it is written; without it the calls are left out, since they could do
// nothing.
template <bool kPaged, class Code>
bool convert_char(TextStream* in, TextStream* out, const Code& code) {
  const int c = read_byte(in);
  if (c == END_OF_INPUT) return false;
  if constexpr (HasWideSingles<Code>::value) {
    if (code.is_wide_single(c)) {
      bool took_next = false;
      const CodeCell cell = code.wide_single(c, peek_byte(in), &took_next);
      if (took_next) read_byte(in);
      if constexpr (kPaged) pager_account(c, 2);
      write_byte(out, cell.first);
      write_byte(out, cell.second);
      return true;
    }
  }
  if (!code.is_lead(c)) {
    if constexpr (kPaged) pager_account(c, 1);
    write_byte(out, static_cast<unsigned char>(c));
    return true;
  }
  const int t = read_byte(in);
  if (t == END_OF_INPUT) {
    if constexpr (kPaged) pager_account(c, 1);
    write_byte(out, static_cast<unsigned char>(c));
    return false;
  }
  if constexpr (kPaged) pager_account(c, 2);
  if (!code.is_trail(t)) {
    write_byte(out, static_cast<unsigned char>(c));
    write_byte(out, static_cast<unsigned char>(t));
    return true;
  }
  const CodeCell cell = code.pair(c, t);
  write_byte(out, cell.first);
  write_byte(out, cell.second);
  return true;
}

// The loop without the pager, a run of characters at a time straight
// between the two stream buffers: as many characters as the input buffer
// holds whole and the output buffer has room for (at most two bytes out
// per byte in, an LF being CR LF) go through convert_blocks (or
// convert_blocks_wide, where the processor has it) with codec,
// then one character through convert_char with code, which also refills
// the input and passes on the output.
template <class Codec, class Code>
void convert_unpaged(const Codec& codec, TextStream* in, TextStream* out,
                     const Code& code) {
  const bool wide = wide_blocks_enabled();
  for (;;) {
    const unsigned char* p = in->next;
    const std::size_t avail = static_cast<std::size_t>(in->limit - p);
    if (avail >= 2) {
      const std::size_t run = std::min(avail - 1, output_room(out) / 2 - 1);
      // p < end leaves p[1] inside the buffer.
      unsigned char* o = wide
                             ? convert_blocks_wide(codec, p, p + run, out->fill)
                             : convert_blocks(codec, p, p + run, out->fill);
      in->next = const_cast<unsigned char*>(p);
      advance_fill(out, o);
    }
    if (!convert_char<false>(in, out, code)) return;
  }
}

#endif
