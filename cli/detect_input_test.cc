#include "cli/detect_input.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/memory_run.h"

namespace {

using test_support::hex;

// The part of the input the UTF-8 check reads.
constexpr std::size_t INPUT_WINDOW = 64 * 1024;

struct Result {
  InputKind kind;
  int next;  // the byte read_byte gives after detect_code returned
};

Result detect(const std::string& bytes) {
  InputStream* in = test_support::memory_input(bytes);
  Result r;
  r.kind = detect_code(in);
  r.next = read_byte(in);
  test_support::close_input(in);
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
      {"\xE0\x40"
       "A\x88\xEA",
       SJIS},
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

// UTF-8 text is neither code: the byte-order mark, or well-formed UTF-8
// with a sequence of three or four bytes over the first 64 KiB.
TEST(DetectCode, Utf8IsNeither) {
  const std::string ascii(INPUT_WINDOW, 'a');
  // Japanese and Chinese text in UTF-8 that the byte scan takes for BIG5.
  const std::string nihongo = "\xE6\x97\xA5\xE6\x9C\xAC\xE8\xAA\x9E";
  const std::string a_kana = "\xE3\x82\xA2";  // ア: E3 skips 82, A2 decides
  struct Case {
    std::string in;
    InputKind want;
  } cases[] = {
      {nihongo, NONE},
      {"Title: " + nihongo + "\r\n" + a_kana, NONE},
      {"\xE4\xB8\xAD\xE6\x96\x87", NONE},
      {"\xF0\x9F\x98\x80 ok", NONE},
      // The byte-order mark, whatever follows; a CR is dropped first.
      {"\xEF\xBB\xBFhello", NONE},
      {"\xEF\xBB\xBF\xA4\x40", NONE},
      {"\xEF\xBB\xBF", NONE},
      {"\xEF\r\xBB\xBF\x88\xEA", NONE},
      {"\xEF\xBB\x40\xA4\x40", BIG5},
      // Only two-byte sequences (Latin accents): the byte scan decides.
      {"caf\xC3\xA9", BIG5},
      // Not well-formed: a sequence cut by the end of the input, an
      // overlong form, a surrogate, a byte that never occurs.
      {a_kana + "\xE3\x82", BIG5},
      {"\xE0\x80\xAF" + a_kana, BIG5},
      {"\xED\xA0\x80" + a_kana, BIG5},
      {a_kana + "\xFF", BIG5},
      // BIG5 text that reads as one UTF-8 character (E5 A5 A4) before it
      // breaks the rules (A4 A4).
      {"\xE5\xA5\xA4\x40\xA4\xA4", BIG5},
      // The window: a sequence beyond it does not count; one cut by its
      // end counts as well-formed but not as a long sequence.
      {ascii + a_kana, BIG5},
      {ascii.substr(1) + a_kana, BIG5},
      {nihongo + ascii.substr(nihongo.size() + 1) + a_kana, NONE},
      {nihongo + ascii.substr(nihongo.size()) + "\xA4\x40", NONE},
      {nihongo + ascii.substr(nihongo.size() + 1) + "\xA4\x40", BIG5},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(kind_name(detect(c.in).kind), std::string(kind_name(c.want)))
        << "input: " << hex(c.in.substr(0, 24)) << " (" << c.in.size()
        << " bytes)";
  }
}

TEST(DetectCode, StopsWhereTheAnswerIsCertain) {
  // The stream is left right after the decisive byte or the first 64 KiB,
  // whichever comes later, or at the end of a shorter input.
  const std::string window(INPUT_WINDOW - 2, 'a');
  struct Case {
    std::string in;
    int next;
  } cases[] = {
      {"AB\xA4\x40Z", END_OF_INPUT},
      {"\x88\xEA", END_OF_INPUT},
      {"AB", END_OF_INPUT},
      {"\xA4\x40" + window + "XY", 'X'},
      {"\x88\xEA" + window + "XY", 'X'},
      {"ab" + window + "\xA4\x40Z", 0x40},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(detect(c.in).next, c.next) << hex(c.in.substr(0, 8));
  }
}

}  // namespace
