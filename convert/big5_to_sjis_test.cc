#include "convert/big5_to_sjis.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/convert_run.h"

namespace zanver {
namespace {

using test_support::convert_in_memory;
using test_support::hex;

// The converter over memory streams with the given -u, -s and -p.
std::string to_sjis(const std::string& in, bool u, bool s, bool paged) {
  return convert_in_memory(ZANVER_BIG5_TO_SJIS, in, u, s, paged);
}

struct Case {
  std::string in;     // input file bytes
  const char* flags;  // "", "-u", "-s", "-u -s", or "*" for all four
  std::string want;
};

void check(const Case* cases, std::size_t n) {
  static const char* const all[] = {"", "-u", "-s", "-u -s"};
  for (std::size_t i = 0; i < n; ++i) {
    const Case& c = cases[i];
    const bool every = std::string(c.flags) == "*";
    for (const char* flags : all) {
      if (!every && std::string(flags) != c.flags) continue;
      const std::string f = flags;
      const bool u = f.find("-u") != std::string::npos;
      const bool s = f.find("-s") != std::string::npos;
      for (const bool paged : {false, true}) {
        EXPECT_EQ(hex(to_sjis(c.in, u, s, paged)), hex(c.want))
            << "input " << hex(c.in) << " flags '" << f << "'"
            << (paged ? " paged" : "");
      }
    }
  }
}

TEST(Big5ToSjis, ByteClassesAndInvalidPairs) {
  const Case cases[] = {
      {"", "*", ""},
      {"Plain ASCII.\r\nTwo lines\n", "*", "Plain ASCII.\r\nTwo lines\r\n"},
      // Pairs from the table.
      {"\xA4\x40", "*", "\x88\xEA"},
      {"\xA4\xA4", "*", "\x92\x86"},
      {"\xA1\x40", "*", "\x81\x40"},
      // The corners of the trail ranges: 0x40, 0x7E, 0xA1, 0xFE.
      {"\xA4\x7E\xA4\xA1\xA4\xFE", "*", "\x8D\xCB\x89\x4E\x95\xB8"},
      // Single bytes: 0x00-0xA0 and 0xFF, including SJIS lead bytes.
      {std::string("\x00\x80\xA0\xFF\x7F", 5), "*",
       std::string("\x00\x80\xA0\xFF\x7F", 5)},
      {"\x8E\xA4\x40", "*", "\x8E\x88\xEA"},
      // Invalid trail bytes: the pair is written unchanged.
      {"\xA4\xFF", "*", "\xA4\xFF"},
      {"\xA4\x7F", "*", "\xA4\x7F"},
      {"\xA4\xA0", "*", "\xA4\xA0"},
      {"\xA4\x3F", "*", "\xA4\x3F"},
      {"\xA4\x20\xA4\x40", "*", "\xA4\x20\x88\xEA"},
      {std::string("\xA4\x00", 2), "*", std::string("\xA4\x00", 2)},
      // LF as a trail byte (CR LF in the file): still CR LF on output.
      {"\xA4\r\n", "*", "\xA4\r\n"},
      {"\xA4\nA", "*", "\xA4\r\nA"},
      // A CR between the two bytes is dropped: they form a pair.
      {"\xA4\r\x40", "*", "\x88\xEA"},
      // A lead byte alone at the end, or before 0x1A.
      {"\xA4", "*", "\xA4"},
      {"A\xA4\xA4\xA4", "*", "A\x92\x86\xA4"},
      {"\xA4\x1A"
       "A",
       "*", "\xA4"},
      {"\xA4\x40\x1A\xA4\x40", "*", "\x88\xEA"},
  };
  check(cases, sizeof cases / sizeof cases[0]);
}

TEST(Big5ToSjis, UnmappableAndFullWidthSpace) {
  const Case cases[] = {
      // A marker cell: "**", or the SJIS full-width space with -s.
      {"\xA1\x5F", "", "**"},
      {"\xA1\x5F", "-u", "**"},
      {"\xA1\x5F", "-s", "\x81\x40"},
      {"\xA1\x5F", "-u -s", "\x81\x40"},
      {"\xFE\xFE", "", "**"},
      {"\xFE\xFE", "-s", "\x81\x40"},
      // Cells of two single-byte characters are written as they stand.
      {"\xA1\xEA\xA1\xCA", "*", "lg^^"},
  };
  check(cases, sizeof cases / sizeof cases[0]);
}

TEST(Big5ToSjis, UserDefinedCellsAndFallbacks) {
  const Case cases[] = {
      // ni, ni (feminine) and nin fall back to 0x9B95 without -u, before
      // -s; ta (feminine) falls back to 0x91BC.
      {"\xA7\x41", "", "\x9B\x95"},
      {"\xA7\x41", "-s", "\x9B\x95"},
      {"\xA9\x70", "", "\x9B\x95"},
      {"\xB1\x7A", "-s", "\x9B\x95"},
      {"\xA6\x6F", "", "\x91\xBC"},
      {"\xA6\x6F", "-s", "\x91\xBC"},
      // With -u the user-defined code itself, with or without -s.
      {"\xA7\x41", "-u", "\xEB\xA3"},
      {"\xA7\x41", "-u -s", "\xEB\xA3"},
      {"\xA9\x70\xB1\x7A", "-u", "\xEB\xD2\xEB\xAF"},
      {"\xA6\x6F", "-u -s", "\xEB\xA2"},
      // Any other user-defined cell is unmappable without -u.
      {"\xA4\x4E", "", "**"},
      {"\xA4\x4E", "-s", "\x81\x40"},
      {"\xA4\x4E", "-u", "\xEC\x45"},
      {"\xA4\x4E", "-u -s", "\xEC\x45"},
      // Two BIG5 codes share the user code of a variant.
      {"\xA9\xE9\xC5\xDF", "-u", "\xEB\xC6\xEB\xDC"},
      {"\xA9\xE9\xC5\xDF", "", "****"},
      // Both ends of the user-defined area.
      {"\xBA\xD0\xAB\xA6", "-u", "\xEB\x9F\xEC\x9E"},
  };
  check(cases, sizeof cases / sizeof cases[0]);
}

}  // namespace
}  // namespace zanver
