#ifndef ZANVER_CONVERT_UTF8_COMMON_H
#define ZANVER_CONVERT_UTF8_COMMON_H

// What the UTF-8 directions share (convert/utf8_out.h, convert/utf8_in.h):
// a code point's UTF-8 bytes, runs of ASCII copied 8 bytes at a time, and
// the counts of a run kept kind by kind.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "convert/convert_settings.h"

namespace zanver {

// Of internal linkage in each of the two files that include it: the
// templates' names stay out of the library's symbols.
namespace {

constexpr char32_t REPLACEMENT_CHAR = 0xFFFD;
constexpr char32_t IDEOGRAPHIC_SPACE = 0x3000;

// The UTF-8 of c (at most U+10FFFF, no surrogate), its first byte in bits
// 0-7; *size gets its length.
constexpr std::uint32_t utf8_bytes(char32_t c, unsigned* size) {
  if (c < 0x80) {
    *size = 1;
    return c;
  }
  if (c < 0x800) {
    *size = 2;
    return (0xC0 | c >> 6) | (0x80 | (c & 0x3F)) << 8;
  }
  if (c < 0x10000) {
    *size = 3;
    return (0xE0 | c >> 12) | (0x80 | ((c >> 6) & 0x3F)) << 8 |
           (0x80 | (c & 0x3F)) << 16;
  }
  *size = 4;
  return (0xF0 | c >> 18) | (0x80 | ((c >> 12) & 0x3F)) << 8 |
         (0x80 | ((c >> 6) & 0x3F)) << 16 |
         std::uint32_t{0x80 | (c & 0x3F)} << 24;
}

// Writes the 4 bytes of bytes (first byte at o[0]) whatever their length.
inline void put_four(std::uint32_t bytes, unsigned char* o) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  std::memcpy(o, &bytes, 4);
#else
  for (int i = 0; i < 4; ++i) o[i] = static_cast<unsigned char>(bytes >> 8 * i);
#endif
}

// Writes the first 3 bytes of bytes (first byte at o[0]) and nothing
// past them: for a place where the room may end right after them.
inline void put_three(std::uint32_t bytes, unsigned char* o) {
  for (int i = 0; i < 3; ++i) o[i] = static_cast<unsigned char>(bytes >> 8 * i);
}

// Writes the 2 bytes of bytes (first byte at o[0]).
inline void put_two(unsigned bytes, unsigned char* o) {
#if defined(__BYTE_ORDER__) && __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
  const std::uint16_t two = static_cast<std::uint16_t>(bytes);
  std::memcpy(o, &two, 2);
#else
  o[0] = static_cast<unsigned char>(bytes);
  o[1] = static_cast<unsigned char>(bytes >> 8);
#endif
}

// The ASCII from p on, up to the first other byte or end, into o (an LF as
// CR LF with kCrLf); p is moved past it. Whole words of 8 bytes without
// an LF are copied at once.
template <bool kCrLf>
inline unsigned char* ascii_run(const unsigned char*& p,
                                const unsigned char* end, unsigned char* o) {
  constexpr std::uint64_t HIGH = 0x8080808080808080u;
  constexpr std::uint64_t ONES = 0x0101010101010101u;
  for (;;) {
    while (end - p >= 8) {
      std::uint64_t w;
      std::memcpy(&w, p, 8);
      if ((w & HIGH) != 0) break;
      if (kCrLf) {
        const std::uint64_t lf = w ^ (ONES * 10);
        if (((lf - ONES) & ~lf & HIGH) != 0) break;  // a byte is 10
      }
      std::memcpy(o, &w, 8);
      p += 8;
      o += 8;
    }
    // Byte by byte to the word's first LF or non-ASCII byte.
    const unsigned char* const stop = end - p < 8 ? end : p + 8;
    while (p < stop && *p < 0x80) {
      if (kCrLf && *p == 10) *o++ = 13;
      *o++ = *p++;
    }
    if (p == end || *p >= 0x80) return o;
  }
}

// A run's units, kind by kind (CELL_ and UNIT_ kinds, 0..7), added to a
// Tally at its end.
struct KindCounts {
  std::uint64_t ascii = 0;  // single bytes of the ASCII runs
  std::uint64_t of[8] = {};

  void add_to(Tally* t) const {
    std::uint64_t units = ascii;
    for (std::uint64_t n : of) units += n;
    t->characters += units;
    t->tabled += of[0] + of[1] + of[2] + of[3];
    t->folded += of[1];
    t->unmapped += of[2];
    t->user += of[3];
    t->invalid += of[UNIT_INVALID];
    t->lone += of[UNIT_LONE];
  }
};

// ascii_run, its bytes counted into n->ascii with kCount.
template <bool kCrLf, bool kCount>
inline unsigned char* counted_ascii_run(const unsigned char*& p,
                                        const unsigned char* end,
                                        unsigned char* o, KindCounts* n) {
  const unsigned char* const from = p;
  o = ascii_run<kCrLf>(p, end, o);
  if (kCount) n->ascii += static_cast<std::uint64_t>(p - from);
  return o;
}

// f(crlf, count) with the two as std::integral_constant, for a run loop
// compiled for each.
template <class F>
unsigned char* with_run_flags(bool crlf, bool count, F f) {
  if (crlf) {
    return count ? f(std::true_type{}, std::true_type{})
                 : f(std::true_type{}, std::false_type{});
  }
  return count ? f(std::false_type{}, std::true_type{})
               : f(std::false_type{}, std::false_type{});
}

}  // namespace

}  // namespace zanver

#endif
