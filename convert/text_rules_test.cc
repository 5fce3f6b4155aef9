// The reading rules (every CR dropped, the text ended at the first 0x1A)
// through the code of each kernel the processor has, against the rules
// written out byte by byte: CRs alone, in runs and side by side with LFs
// at every place of the first blocks, a 0x1A at every place, and text
// without either.

#include "convert/text_rules.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/each_kernel.h"
#include "tests/support/hex.h"

namespace zanver {
namespace {

using test_support::hex;

// The rules, a byte at a time.
std::string by_the_rules(const std::string& in, bool* stopped) {
  std::string out;
  for (const char c : in) {
    if (c == '\x1A') {
      *stopped = true;
      break;
    }
    if (c != '\r') out.push_back(c);
  }
  return out;
}

std::string applied(const std::string& in, Kernel kernel, bool* stopped) {
  // One byte more, so that even the empty text has a buffer.
  std::vector<unsigned char> buffer(in.begin(), in.end());
  buffer.push_back(0);
  unsigned char* end = apply_reading_rules(
      buffer.data(), buffer.data() + in.size(), stopped, kernel);
  return std::string(buffer.data(), end);
}

// Text of 300 bytes of every kind but CR and 0x1A.
std::string plain_text() {
  std::string text;
  unsigned seed = 11;
  while (text.size() < 300) {
    seed = seed * 1103515245u + 12345u;
    const char c = static_cast<char>(seed >> 16);
    if (c != '\r' && c != '\x1A') text.push_back(c);
  }
  return text;
}

class ReadingRules : public test_support::EachKernel {};

TEST_P(ReadingRules, AsTheRulesAtEveryPlace) {
  const std::string text = plain_text();
  const std::vector<std::string> marks = {
      "\r", "\r\n", "\r\r\r", std::string(40, '\r'), "\x1A", "\r\x1A", "\n"};
  std::vector<std::string> inputs = {text, "", std::string(100, '\r'),
                                     std::string(64, '\r') + text};
  for (const std::string& mark : marks) {
    for (std::size_t at = 0; at <= 100; ++at) {
      inputs.push_back(text.substr(0, at) + mark + text.substr(at));
    }
  }
  // A CR every few bytes, as in short lines with CR LF.
  std::string lines;
  for (unsigned k = 0; k < 200; ++k) lines += std::string(k % 9, 'a') + "\r\n";
  inputs.push_back(lines);
  for (const std::string& in : inputs) {
    bool expected_stop = false;
    bool stopped = false;
    const std::string expected = by_the_rules(in, &expected_stop);
    ASSERT_EQ(hex(applied(in, GetParam(), &stopped)), hex(expected))
        << "input " << hex(in);
    ASSERT_EQ(stopped, expected_stop) << "input " << hex(in);
  }
}

INSTANTIATE_TEST_SUITE_P(EachKernel, ReadingRules, test_support::every_kernel(),
                         test_support::kernel_test_name);

}  // namespace
}  // namespace zanver
