#ifndef ZANVER_CONVERT_BLOCK_STEPS_H
#define ZANVER_CONVERT_BLOCK_STEPS_H

// The unpaged character step, for what the block kernels leave to a
// direction's steps (direction_steps, convert/kernels/kernel.h): a block's last
// bytes and blocks where a wide single starts a character. Compiled in
// the codes' own files, for the baseline.

#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "convert/convert_settings.h"
#include "convert/kernels/kernel.h"

namespace zanver {

// Whether a Code record (here or in char_step.h) has single bytes written
// as two bytes (is_wide_single), such as the half-width katakana of SJIS.
template <class Code, class = void>
struct HasWideSingles : std::false_type {};
template <class Code>
struct HasWideSingles<Code, std::void_t<decltype(&Code::is_wide_single)>>
    : std::true_type {};

// A sum of tally bits (RunCell) into t. Each field but the last holds at
// most 63.
inline void tally_kinds(Tally* t, std::uint64_t sum) {
  t->folded += sum & 63;
  t->unmapped += (sum >> 6) & 63;
  t->user += sum >> 12;
}

// One character at p into o, with a branch for each case, and into
// run.tally with kCount; p[1] may be read. Returns the new output position
// and moves p past the character. Code gives:
//   static bool is_lead(unsigned c), is_trail(unsigned t),
//     is_slow_lead(unsigned c)
//   static std::uint32_t put_cell(const BlockRun& run, unsigned c,
//                                 unsigned t, unsigned char* o)
//       writes at o the 2 bytes of a valid pair whose lead byte is not
//       slow, and returns the cell's tally bits (RunCell);
//   static std::uint32_t put_slow_cell(...)  the same, when it is;
// and where the code has single bytes written as two bytes:
//   static bool is_wide_single(unsigned c)
//   static std::size_t put_wide_single(const BlockRun& run,
//                                      const unsigned char* p,
//                                      unsigned char* o, unsigned char* kind)
//       writes at o the 2 bytes for the single byte p[0], which may take
//       p[1] along, and their kind; returns 1 or 2, the bytes taken.
template <class Code, bool kCrLf, bool kCount>
unsigned char* convert_step(const BlockRun& run, const unsigned char*& p,
                            unsigned char* o) {
  const unsigned char c = p[0];
  if constexpr (HasWideSingles<Code>::value) {
    if (Code::is_wide_single(c)) {
      unsigned char kind = 0;
      p += Code::put_wide_single(run, p, o, &kind);
      if constexpr (kCount) tally_unit(run.tally, kind);
      return o + 2;
    }
  }
  if (!Code::is_lead(c)) {
    if (kCrLf && c == 10) *o++ = 13;
    *o++ = c;
    p += 1;
    if constexpr (kCount) ++run.tally->characters;
    return o;
  }
  const unsigned char t = p[1];
  p += 2;
  if (!Code::is_trail(t)) {
    *o++ = c;
    if (kCrLf && t == 10) *o++ = 13;
    *o++ = t;
    if constexpr (kCount) tally_unit(run.tally, UNIT_INVALID);
    return o;
  }
  const std::uint32_t bits = Code::is_slow_lead(c)
                                 ? Code::put_slow_cell(run, c, t, o)
                                 : Code::put_cell(run, c, t, o);
  if constexpr (kCount) {
    ++run.tally->characters;
    ++run.tally->tabled;
    tally_kinds(run.tally, bits);
  }
  return o + 2;
}

template <class Code, bool kCrLf, bool kCount>
unsigned char* convert_steps(const BlockRun& run, const unsigned char*& p,
                             const unsigned char* stop, unsigned char* o) {
  while (p < stop) o = convert_step<Code, kCrLf, kCount>(run, p, o);
  return o;
}

// The steps of Code, for direction_steps.
template <class Code>
unsigned char* steps_of(const BlockRun& run, bool crlf, bool count,
                        const unsigned char*& p, const unsigned char* stop,
                        unsigned char* o) {
  if (crlf) {
    return count ? convert_steps<Code, true, true>(run, p, stop, o)
                 : convert_steps<Code, true, false>(run, p, stop, o);
  }
  return count ? convert_steps<Code, false, true>(run, p, stop, o)
               : convert_steps<Code, false, false>(run, p, stop, o);
}

}  // namespace zanver

#endif
