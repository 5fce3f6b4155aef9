#include "io/text_stream.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string read_all(const std::string& bytes) {
  TextStream* in = open_memory_input(
      reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  std::string got;
  for (int c = read_byte(in); c != END_OF_INPUT; c = read_byte(in)) {
    got.push_back(static_cast<char>(c));
  }
  close_memory_stream(in);
  return got;
}

TEST(TextStreamRead, DropsEveryCrAndStopsAtEof) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"A\r\nB", "A\nB"},   {"A\rB", "AB"},      {"A\r\r\n", "A\n"},
      {"A\x1A" "B", "A"},   {"\x1A" "AB", ""},   {"", ""},
      {"\r\r\r", ""},       {"\xA4\r\x40", "\xA4\x40"},
  };
  for (const Case& c : cases) EXPECT_EQ(read_all(c.in), c.want) << c.in;
}

}  // namespace
