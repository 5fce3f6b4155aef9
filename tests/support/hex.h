#ifndef ZANVER_TESTS_SUPPORT_HEX_H
#define ZANVER_TESTS_SUPPORT_HEX_H

#include <string>

namespace test_support {

// "A4 40 0D 0A": bytes as readable hex, for failure messages.
inline std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (const char c : bytes) {
    const unsigned char b = static_cast<unsigned char>(c);
    if (!out.empty()) out.push_back(' ');
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

}  // namespace test_support

#endif
