#ifndef ZANVER_CONVERT_UTF8_COMMON_H
#define ZANVER_CONVERT_UTF8_COMMON_H

// What the UTF-8 directions share (convert/utf8_out.h, convert/utf8_in.h):
// a code point's UTF-8 bytes.

#include <cstdint>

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

}  // namespace

}  // namespace zanver

#endif
