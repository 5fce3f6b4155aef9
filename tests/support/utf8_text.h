#ifndef ZANVER_TESTS_SUPPORT_UTF8_TEXT_H
#define ZANVER_TESTS_SUPPORT_UTF8_TEXT_H

// The UTF-8 of a code point, for tests that build UTF-8 text.

#include <string>

namespace test_support {

// The UTF-8 of c (at most U+10FFFF; a surrogate as its three bytes).
inline std::string utf8(char32_t c) {
  std::string s;
  if (c < 0x80) {
    s += static_cast<char>(c);
  } else if (c < 0x800) {
    s += static_cast<char>(0xC0 | c >> 6);
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    s += static_cast<char>(0xE0 | c >> 12);
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    s += static_cast<char>(0xF0 | c >> 18);
    s += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
    s += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    s += static_cast<char>(0x80 | (c & 0x3F));
  }
  return s;
}

}  // namespace test_support

#endif
