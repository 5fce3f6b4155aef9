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

TEST(DetectCode, ExaminesEachCharacterStart) {
  struct Case {
    std::string in;  // file bytes
    InputKind want;
  } cases[] = {
      {"", NONE},
      {"plain ASCII text\r\n", NONE},
      {"\x88\xEA", SJIS},
      {"\xA4\x40", BIG5},
      // Single bytes in front, odd or even in number, are each examined
      // and move nothing.
      {"A\xA4\x40", BIG5},
      {"AB\xA4\x40", BIG5},
      {"A\x88\xEA", SJIS},
      {"AB\x88\xEA", SJIS},
      // A, then SJIS hiragana: the lead byte 0x82 is examined, never the
      // trail byte 0xA0 or 0xA2.
      {"A\x82\xA0\x82\xA2", SJIS},
      // Real text: an odd number of ASCII bytes before the first kana.
      {"Ver 3.00\r\n\x81\xA1\x83\x6F", SJIS},
      {"<p>\x82\xB1\x82\xEA", SJIS},
      // CR LF reaches the detector as one byte.
      {"AB\r\n\xA4\x40", BIG5},
      {"ABC\r\n\xA4\x40", BIG5},
      {"A\r\r\r\xA4\x40", BIG5},
      {"A\rB\xA4\x40", BIG5},
      // 0xE0..0xEE lead in both codes; their trail bytes are skipped, also
      // when they would decide.
      {"\xE0\x40\xE4\x40", NONE},
      {"\xEE\xA4", NONE},
      {"\xE0\x88\xE4\xA4", NONE},
      {"A\xE0\x88", NONE},
      {"\xE0\x40\xA4\x40", BIG5},
      {"\xE0\x40" "A\x88\xEA", SJIS},
      {"\xE0", NONE},
      {"\xB1\xB2", BIG5},
      {"\xF0", BIG5},
      {"\xFF", BIG5},
      {"\xEF", BIG5},
      {"A\xF0", BIG5},
      {"ABC", NONE},
      // The class edges: 0x80 and 0xA0 undecisive single bytes, 0x81,
      // 0x9F, 0xA1, 0xDF decisive.
      {"\x80\xA0\x80\xA0", NONE},
      {"\x80\x88\x40", SJIS},
      {"\xA0\xA1\x40", BIG5},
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
