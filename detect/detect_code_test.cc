#include "detect/detect_code.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/memory_run.h"

namespace {

using test_support::hex;

struct Result {
  InputKind kind;
  int next;  // the byte read_byte gives after detect_code returned
};

Result detect(const std::string& bytes) {
  TextStream* in = test_support::memory_input(bytes);
  Result r;
  r.kind = detect_code(in);
  r.next = read_byte(in);
  close_memory_stream(in);
  return r;
}

const char* kind_name(InputKind k) {
  return k == SJIS ? "SJIS" : k == BIG5 ? "BIG5" : "NONE";
}

TEST(DetectCode, ExaminesEvenPositionsOnly) {
  struct Case {
    std::string in;  // file bytes
    InputKind want;
  } cases[] = {
      {"", NONE},
      {"plain ASCII text\r\n", NONE},
      {"\x88\xEA", SJIS},
      {"\xA4\x40", BIG5},
      // One letter in front puts the trail byte at the examined position.
      {"A\xA4\x40", NONE},
      {"AB\xA4\x40", BIG5},
      {"A\x88\xEA", NONE},
      {"AB\x88\xEA", SJIS},
      // A, then SJIS hiragana: 0x41, 0xA0 and 0xA2 are examined.
      {"A\x82\xA0\x82\xA2", BIG5},
      // CR LF reaches the detector as one byte.
      {"AB\r\n\xA4\x40", NONE},
      {"ABC\r\n\xA4\x40", BIG5},
      {"A\r\r\r\xA4\x40", NONE},
      {"A\rB\xA4\x40", BIG5},
      // 0xE0..0xEE lead in both codes; their trail bytes are skipped.
      {"\xE0\x40\xE4\x40", NONE},
      {"\xEE\xA4", NONE},
      {"\xB1\xB2", BIG5},
      {"\xF0", BIG5},
      {"\xFF", BIG5},
      {"\xEF", BIG5},
      {"A\xF0", NONE},
      {"ABC", NONE},
      // The class edges: 0x80 and 0xA0 undecisive, 0x81, 0x9F, 0xA1, 0xDF
      // decisive.
      {"\x80\x88\xA0\x88\x40", NONE},
      {"\x81", SJIS},
      {"\x9F", SJIS},
      {"\xA1", BIG5},
      {"\xDF", BIG5},
      // 0x1A ends the input before anything is examined.
      {"\x1A\xA4\x40", NONE},
      {"AB\x1A\xA4\x40", NONE},
      {"A\x1A\xA4", NONE},
      // The first decisive byte settles it.
      {"\xA4\x40\x88\xEA", BIG5},
      {"\x88\xEA\xA4\x40", SJIS},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kind_name(detect(c.in).kind), std::string(kind_name(c.want)))
        << "input: " << hex(c.in);
  }
}

TEST(DetectCode, StopsAtTheFirstDecisiveByte) {
  // The stream is left right after the decisive byte.
  struct Case {
    std::string in;
    int next;
  } cases[] = {
      {"AB\xA4\x40Z", 0x40},
      {"\x88\xEA", 0xEA},
      {"AB", END_OF_INPUT},
  };
  for (const Case& c : cases) EXPECT_EQ(detect(c.in).next, c.next);
}

}  // namespace
