#include "convert/sjis_to_big5.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/convert_run.h"

namespace {

using test_support::convert_in_memory;
using test_support::hex;

// The converter over memory streams with the given -u, -s and -p.
std::string to_big5(const std::string& in, bool u, bool s, bool paged) {
  return convert_in_memory(ZANVER_SJIS_TO_BIG5, in, u, s, paged);
}

struct Case {
  std::string in;     // input file bytes
  const char* flags;  // "", "-s", or "*" for all four of -u and -s
  std::string want;
};

void check(const Case* cases, std::size_t n) {
  static const char* const all[] = {"", "-u", "-s", "-u -s"};
  for (std::size_t i = 0; i < n; ++i) {
    const Case& c = cases[i];
    const std::string want_flags = c.flags;
    for (const char* flags : all) {
      const std::string f = flags;
      const bool u = f.find("-u") != std::string::npos;
      const bool s = f.find("-s") != std::string::npos;
      // -u means nothing in this direction: "" and "-s" cover "-u" and
      // "-u -s" too.
      if (want_flags != "*" && want_flags != (s ? "-s" : "")) continue;
      for (const bool paged : {false, true}) {
        EXPECT_EQ(hex(to_big5(c.in, u, s, paged)), hex(c.want))
            << "input " << hex(c.in) << " flags '" << f << "'"
            << (paged ? " paged" : "");
      }
    }
  }
}

TEST(SjisToBig5, ByteClassesAndInvalidPairs) {
  const Case cases[] = {
      {"", "*", ""},
      {"Plain ASCII.\r\nTwo lines\n", "*", "Plain ASCII.\r\nTwo lines\r\n"},
      // Pairs from the table.
      {"\x88\xEA", "*", "\xA4\x40"},
      {"\x93\xFA", "*", "\xA4\xE9"},
      {"\x81\x40", "*", "\xA1\x40"},
      {"\x9B\x95", "*", "\xA7\x41"},
      // The corners of the trail ranges: 0x40, 0x7E, 0x80, 0xFC.
      {"\x89\x40\x89\x80\x89\xFC", "*", "\xB0\x7C\xB6\xE9\xA7\xEF"},
      // Lead bytes of the upper block, 0xE0-0xEA and 0xED-0xEE.
      {"\xE0\x86\xED\x80\xEE\x42", "*", "\xBA\xB3\xB6\xEF\xBD\xDE"},
      {"\x86\xA3", "*", "\xF9\xF9"},
      // Single bytes: 0x00-0x80, the half-width katakana 0xA0-0xDF, and
      // 0xEF-0xFF, including BIG5 lead bytes.
      {std::string("\x00\x80\xA0\xB1\xDF\xFD\xFE\xFF", 8), "*",
       std::string("\x00\x80\xA0\xB1\xDF\xFD\xFE\xFF", 8)},
      {"\xF0\x40", "*", "\xF0\x40"},
      {"\xEF\x88\xEA", "*", "\xEF\xA4\x40"},
      // Invalid trail bytes: the pair is written unchanged.
      {"\x81\x7F", "*", "\x81\x7F"},
      {"\x81\xFD", "*", "\x81\xFD"},
      {"\x81\x20", "*", "\x81\x20"},
      {"\x81\x3F\x88\xEA", "*", "\x81\x3F\xA4\x40"},
      {"\xEC\x7F", "*", "\xEC\x7F"},
      {"\xEB\xFD", "*", "\xEB\xFD"},
      {"\xEE\xFF", "*", "\xEE\xFF"},
      // LF as a trail byte (CR LF in the file): still CR LF on output.
      {"\x81\r\n", "*", "\x81\r\n"},
      {"\x81\nA", "*", "\x81\r\nA"},
      // A CR between the two bytes is dropped: they form a pair.
      {"\x88\r\xEA", "*", "\xA4\x40"},
      // A lead byte alone at the end, or before 0x1A.
      {"\x88", "*", "\x88"},
      {"A\x88\xEA\x88", "*", "A\xA4\x40\x88"},
      {"\x81\x1A" "A", "*", "\x81"},
  };
  check(cases, sizeof cases / sizeof cases[0]);
}

TEST(SjisToBig5, UnmappableAndFullWidthSpace) {
  const Case cases[] = {
      // A marker cell: "**", or the BIG5 full-width space with -s.
      {"\x81\xB8", "", "**"},
      {"\x81\xB8", "-s", "\xA1\x40"},
      {"\xEA\xA4", "", "**"},
      {"\xEA\xA4", "-s", "\xA1\x40"},
  };
  check(cases, sizeof cases / sizeof cases[0]);
}

TEST(SjisToBig5, UserDefinedArea) {
  const Case cases[] = {
      // Converted whatever -u and -s say.
      {"\xEB\xA3", "*", "\xA7\x41"},
      {"\xEB\xA2", "*", "\xA6\x6F"},
      // The ends of both rows.
      {"\xEB\x9F\xEB\xFC", "*", "\xBA\xD0\xB8\x42"},
      {"\xEC\x40\xEC\x7E", "*", "\xBD\xF2\xAF\x7B"},
      {"\xEC\x80\xEC\x9E", "*", "\xC4\x5E\xAB\xA6"},
      // Valid trail bytes outside the area have no character: unmappable.
      {"\xEB\x40\xEB\x7E\xEB\x80\xEB\x9E", "", "********"},
      {"\xEC\x9F\xEC\xFC", "", "****"},
      {"\xEB\x9E\xEC\x9F", "-s", "\xA1\x40\xA1\x40"},
  };
  check(cases, sizeof cases / sizeof cases[0]);
}

}  // namespace
