// The library's detection (include/zanver.h): the byte scan that follows
// the characters' starts, UTF-8 input, the plausibility of the scan's
// decision, the text rules, and pieces.

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "tests/support/hex.h"
#include "zanver.h"
#include "zanver_private.h"

namespace {

using test_support::hex;

const char* code_name(int code) {
  return code == ZANVER_SJIS ? "SJIS" : code == ZANVER_BIG5 ? "BIG5" : "NONE";
}

// A detector of the library's own, released at the end of the scope.
class Detector {
 public:
  explicit Detector(unsigned flags) : d_(zanver_detector_new(flags)) {}
  ~Detector() { zanver_detector_free(d_); }
  Detector(const Detector&) = delete;
  Detector& operator=(const Detector&) = delete;
  zanver_detector* get() const { return d_; }
  zanver_detection result() const {
    zanver_detection r{};
    EXPECT_GE(zanver_detector_result(d_, &r), 0);
    return r;
  }

 private:
  zanver_detector* d_;
};

struct Answer {
  int code;
  int reason;
  unsigned long long offset;  // of the deciding byte, for ZANVER_REASON_BYTE
};

Answer detect_whole(const std::string& in, unsigned flags) {
  Detector d(flags);
  zanver_detect_feed(d.get(), in.data(), in.size());
  const int code = zanver_detect_finish(d.get());
  EXPECT_EQ(code, zanver_detect(in.data(), in.size(), flags));
  const zanver_detection r = d.result();
  EXPECT_EQ(r.code, code);
  return {code, r.reason, r.byte_offset};
}

struct Case {
  std::string in;
  int want;
};

// The byte scan, with the text rules: the first byte examined that is
// decisive decides; after 0xE0..0xEE the next byte is skipped unseen.
const Case SCAN_CASES[] = {
    {"", ZANVER_NONE},
    {"plain ASCII text\r\n", ZANVER_NONE},
    {"\x88\xEA", ZANVER_SJIS},
    {"\xA4\x40", ZANVER_BIG5},
    {"A\xA4\x40", ZANVER_BIG5},
    {"AB\xA4\x40", ZANVER_BIG5},
    {"A\x88\xEA", ZANVER_SJIS},
    {"A\x82\xA0\x82\xA2", ZANVER_SJIS},
    {"AB\r\n\xA4\x40", ZANVER_BIG5},
    {"\xE0\x40\xE4\x40", ZANVER_NONE},
    {"\xE0\x88", ZANVER_NONE},  // 0x88 is skipped
    {"\xE0\x41\x88", ZANVER_SJIS},
    {"\xB1\xB2", ZANVER_BIG5},
    {"\xF0", ZANVER_BIG5},
    {"\xFF", ZANVER_BIG5},
    {"A\xF0", ZANVER_BIG5},
    {"ABC", ZANVER_NONE},
    {"\x80\xA0\x88", ZANVER_SJIS},
    {"\x1A\xA4\x40", ZANVER_NONE},  // the input ends at once
    {"A\r\x1A\x88", ZANVER_NONE},
    {"\xA4\x40\x88\xEA", ZANVER_BIG5},
    // UTF-8 without ZANVER_DETECT_UTF8 is scanned like anything else.
    {"\xEF\xBB\xBFhello", ZANVER_BIG5},
    {"caf\xC3\xA9", ZANVER_BIG5},
};

TEST(DetectApi, TheByteScanFollowsTheCharacters) {
  for (const Case& c : SCAN_CASES) {
    EXPECT_STREQ(code_name(detect_whole(c.in, ZANVER_DOS_TEXT).code),
                 code_name(c.want))
        << hex(c.in);
  }
}

TEST(DetectApi, WithoutTheTextRulesCrAndEndOfTextAreBytes) {
  EXPECT_EQ(detect_whole("\x1A\xA4\x40", 0).code, ZANVER_BIG5);
  // 0x0D is a single byte: the byte after it is examined.
  EXPECT_EQ(detect_whole("A\r\xA4", 0).code, ZANVER_BIG5);
  EXPECT_EQ(detect_whole("\xE0\r\x88", ZANVER_DOS_TEXT).code, ZANVER_NONE);
  EXPECT_EQ(detect_whole("\xE0\r\x88", 0).code, ZANVER_SJIS);
}

// byte_offset counts every byte of the input, CRs too.
TEST(DetectApi, TheDecidingByteIsNamedByItsOffsetInTheInput) {
  const Answer a = detect_whole("a\r\r\nb\r\xE0x\x88", ZANVER_DOS_TEXT);
  EXPECT_EQ(a.code, ZANVER_SJIS);
  EXPECT_EQ(a.reason, ZANVER_REASON_BYTE);
  EXPECT_EQ(a.offset, 8u);
  Detector d(0);
  EXPECT_EQ(zanver_detect_feed(d.get(), "ab\xA4", 3), ZANVER_BIG5);
  EXPECT_EQ(d.result().byte_value, 0xA4);
  EXPECT_EQ(d.result().byte_offset, 2u);
  EXPECT_EQ(detect_whole("abc", 0).reason, ZANVER_REASON_NOTHING);
}

std::string utf8_text(std::size_t ascii_before, const std::string& tail) {
  return std::string(ascii_before, 'a') + tail;
}

TEST(DetectApi, Utf8InputIsNeitherCode) {
  const unsigned flags = ZANVER_DOS_TEXT | ZANVER_DETECT_UTF8;
  const std::string kana = "\xE3\x81\x82";  // U+3042
  struct Utf8Case {
    const char* what;
    std::string in;
    int want;
    int reason;
  } cases[] = {
      {"the mark", "\xEF\xBB\xBFhello", ZANVER_NONE, ZANVER_REASON_UTF8_BOM},
      {"the mark alone", "\xEF\xBB\xBF", ZANVER_NONE, ZANVER_REASON_UTF8_BOM},
      {"the mark after a CR", "\r\xEF\xBB\xBF\xA4\x40", ZANVER_NONE,
       ZANVER_REASON_UTF8_BOM},
      {"a 3-byte sequence", "x " + kana + "\r\n", ZANVER_NONE,
       ZANVER_REASON_UTF8},
      {"a 4-byte sequence", "\xF0\x9F\x98\x80", ZANVER_NONE,
       ZANVER_REASON_UTF8},
      {"only 2-byte sequences", "caf\xC3\xA9", ZANVER_BIG5, ZANVER_REASON_BYTE},
      // (E3 skips 81; 82 is an SJIS lead byte.)
      {"cut by the end of the input", "x " + kana + "\xE3\x81", ZANVER_SJIS,
       ZANVER_REASON_BYTE},
      {"an overlong form", "\xE0\x80\x80", ZANVER_NONE, ZANVER_REASON_NOTHING},
      {"a surrogate", "\xED\xA0\x80", ZANVER_NONE, ZANVER_REASON_NOTHING},
      {"BIG5 that starts like UTF-8", "\xE4\xB8\xAD\xA4\x40", ZANVER_BIG5,
       ZANVER_REASON_BYTE},
      {"SJIS", "\x82\xA0\x82\xA2", ZANVER_SJIS, ZANVER_REASON_BYTE},
      {"a multi-byte sequence past 64 KiB", utf8_text(64 * 1024, kana),
       ZANVER_SJIS, ZANVER_REASON_BYTE},
      {"a sequence cut by the window's end",
       kana + utf8_text(64 * 1024 - 5, kana + "\xFF"), ZANVER_NONE,
       ZANVER_REASON_UTF8},
      // (E3 skips 81, 82 decides.)
      {"only a sequence cut by the window's end",
       utf8_text(64 * 1024 - 2, kana + "\xFF"), ZANVER_SJIS,
       ZANVER_REASON_BYTE},
      {"ill-formed just inside the window",
       utf8_text(64 * 1024 - 4, kana + "\xFF"), ZANVER_SJIS,
       ZANVER_REASON_BYTE},
  };
  for (const Utf8Case& c : cases) {
    const Answer a = detect_whole(c.in, flags);
    EXPECT_STREQ(code_name(a.code), code_name(c.want)) << c.what;
    // Where no byte decides, the reason tells why not.
    if (c.reason != ZANVER_REASON_NOTHING || a.code != ZANVER_NONE) {
      EXPECT_EQ(a.reason, c.reason) << c.what;
    }
  }
}

// Every split point, and byte by byte, gives the answer of the whole; an
// answer, once given, stays.
TEST(DetectApi, PiecesGiveTheAnswerOfTheWhole) {
  std::string inputs[] = {"AB\r\n\xA4\x40",
                          "a\r\xE0x\x88\xEA",
                          "hello\r\n",
                          "x \xE3\x81\x82 \xE3\x81",
                          "\xEF\xBB\xBF\xA4",
                          "\xEF\xBB",
                          "\xE3\x81\x82\xA4\x40 and more",
                          "ab\x1A\x88",
                          std::string(64, '\xA4'),
                          "\x88\r\n\x88\r\n\x88\r\n\x88\r\n\x88\r"};
  for (const unsigned flags :
       {0u, ZANVER_DOS_TEXT, ZANVER_DETECT_UTF8,
        ZANVER_DOS_TEXT | ZANVER_DETECT_UTF8, ZANVER_DETECT_PLAUSIBLE,
        ZANVER_DOS_TEXT | ZANVER_DETECT_UTF8 | ZANVER_DETECT_PLAUSIBLE}) {
    for (const std::string& in : inputs) {
      const Answer whole = detect_whole(in, flags);
      for (std::size_t cut = 0; cut <= in.size(); ++cut) {
        Detector d(flags);
        zanver_detect_feed(d.get(), in.data(), cut);
        zanver_detect_feed(d.get(), in.data() + cut, in.size() - cut);
        EXPECT_EQ(zanver_detect_finish(d.get()), whole.code)
            << hex(in) << " cut at " << cut << " flags " << flags;
        EXPECT_EQ(d.result().reason, whole.reason);
        EXPECT_EQ(d.result().byte_offset, whole.offset);
        EXPECT_EQ(zanver_detect_finish(d.get()), whole.code);
      }
      Detector d(flags);
      int answer = ZANVER_DETECT_NEED_MORE;
      for (const char ch : in) {
        const int now = zanver_detect_feed(d.get(), &ch, 1);
        if (answer != ZANVER_DETECT_NEED_MORE) {
          EXPECT_EQ(now, answer);
        }
        answer = now;
      }
      EXPECT_EQ(zanver_detect_finish(d.get()), whole.code) << hex(in);
    }
  }
}

// Without the UTF-8 check the first decisive byte settles it at once;
// with it, not before the window is known to be UTF-8 or not.
TEST(DetectApi, AnswersAsSoonAsItIsCertain) {
  {
    Detector d(ZANVER_DOS_TEXT);
    zanver_detection r{};
    EXPECT_EQ(zanver_detector_result(d.get(), &r), 0);
    EXPECT_EQ(r.byte_value, -1);
    EXPECT_EQ(zanver_detect_feed(d.get(), "a\xA4", 2), ZANVER_BIG5);
    EXPECT_EQ(zanver_detector_result(d.get(), &r), 1);
  }
  {
    Detector d(ZANVER_DETECT_UTF8);
    EXPECT_EQ(zanver_detect_feed(d.get(), "\xE4\xB8\xAD", 3),
              ZANVER_DETECT_NEED_MORE);
    EXPECT_EQ(zanver_detect_feed(d.get(), "\xA4", 1), ZANVER_BIG5);
  }
  {
    Detector d(ZANVER_DETECT_UTF8);
    EXPECT_EQ(zanver_detect_feed(d.get(), "\xEF\xBB\xBF", 3), ZANVER_NONE);
    EXPECT_EQ(d.result().reason, ZANVER_REASON_UTF8_BOM);
  }
  Detector d(ZANVER_DETECT_UTF8);
  const std::string window(64 * 1024, 'a');
  EXPECT_EQ(zanver_detect_feed(d.get(), "\xE3\x81\x82", 3),
            ZANVER_DETECT_NEED_MORE);
  EXPECT_EQ(zanver_detect_feed(d.get(), window.data(), window.size()),
            ZANVER_NONE);
  EXPECT_EQ(d.result().reason, ZANVER_REASON_UTF8);
}

// Bad arguments are refused, never a crash; a flag the detector does not
// know is refused as iconv_open refuses an unknown code.
TEST(DetectApi, RefusesBadArguments) {
  errno = 0;
  EXPECT_EQ(zanver_detector_new(0x400u), nullptr);
  EXPECT_EQ(errno, EINVAL);
  zanver_detection r{};
  EXPECT_EQ(zanver_detector_result(nullptr, &r), ZANVER_INVALID);
  Detector d(0);
  ASSERT_NE(d.get(), nullptr);
  EXPECT_EQ(zanver_detector_result(d.get(), nullptr), ZANVER_INVALID);
  EXPECT_EQ(zanver_detect_feed(nullptr, "\xA4", 1), ZANVER_NONE);
  EXPECT_EQ(zanver_detect_finish(nullptr), ZANVER_NONE);
  EXPECT_EQ(zanver_detect_feed(d.get(), nullptr, 0), ZANVER_DETECT_NEED_MORE);
  zanver_detector_free(nullptr);
}

// With ZANVER_DETECT_PLAUSIBLE a decision that the window does not bear
// out is neither code, and the detector tells what the scan decided, where,
// and which tests failed. (The thresholds themselves: tests/e2e.)
TEST(DetectApi, ImplausibleDecisionIsNeither) {
  auto repeat = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  const unsigned plausible =
      ZANVER_DOS_TEXT | ZANVER_DETECT_UTF8 | ZANVER_DETECT_PLAUSIBLE;
  struct ImplausibleCase {
    const char* what;
    std::string in;
    unsigned flags;
    int code, reason, scanned;
    unsigned failed;
    unsigned long long offset;
  } cases[] = {
      {"EUC hanzi", "ab\r\n" + repeat("\xA4\xA4", 32), plausible, ZANVER_NONE,
       ZANVER_REASON_IMPLAUSIBLE, ZANVER_BIG5, ZANVER_IMPLAUSIBLE_NO_LOW_TRAILS,
       4},
      {"the same without the check", "ab\r\n" + repeat("\xA4\xA4", 32),
       ZANVER_DOS_TEXT | ZANVER_DETECT_UTF8, ZANVER_BIG5, ZANVER_REASON_BYTE,
       ZANVER_BIG5, 0, 4},
      {"broken SJIS", repeat("\x88\r\n", 4), plausible, ZANVER_NONE,
       ZANVER_REASON_IMPLAUSIBLE, ZANVER_SJIS, ZANVER_IMPLAUSIBLE_BROKEN_LEADS,
       0},
      {"both tests", repeat("\xA4\xA4", 32) + repeat("\xA4 ", 9), plausible,
       ZANVER_NONE, ZANVER_REASON_IMPLAUSIBLE, ZANVER_BIG5,
       ZANVER_IMPLAUSIBLE_BROKEN_LEADS | ZANVER_IMPLAUSIBLE_NO_LOW_TRAILS, 0},
      {"plausible BIG5", repeat("\xA4\xA4\xA4\x40", 32), plausible, ZANVER_BIG5,
       ZANVER_REASON_BYTE, ZANVER_BIG5, 0, 0},
      {"no decision", "plain", plausible, ZANVER_NONE, ZANVER_REASON_NOTHING,
       ZANVER_NONE, 0, 0},
      {"UTF-8 first", repeat("\xE4\xB8\xAD", 40), plausible, ZANVER_NONE,
       ZANVER_REASON_UTF8, ZANVER_NONE, 0, 0},
  };
  for (const ImplausibleCase& c : cases) {
    Detector d(c.flags);
    zanver_detect_feed(d.get(), c.in.data(), c.in.size());
    EXPECT_STREQ(code_name(zanver_detect_finish(d.get())), code_name(c.code))
        << c.what;
    const zanver_detection r = d.result();
    EXPECT_STREQ(code_name(r.code), code_name(c.code)) << c.what;
    EXPECT_EQ(r.reason, c.reason) << c.what;
    EXPECT_STREQ(code_name(r.scanned_code), code_name(c.scanned)) << c.what;
    EXPECT_EQ(r.implausible, c.failed) << c.what;
    if (c.scanned != ZANVER_NONE) {
      EXPECT_EQ(r.byte_offset, c.offset) << c.what;
      EXPECT_EQ(r.byte_value, static_cast<unsigned char>(c.in[c.offset]))
          << c.what;
    } else {
      EXPECT_EQ(r.byte_value, -1) << c.what;
    }
  }
}

// The BIG5 tests of the second bytes 0x40..0x7E, over the pairs with a lead
// byte 0xA4..0xF8: none of at least 6, fewer than 1 in 16 of at least 32,
// or more than 15 in 16 of at least 32 make the decision implausible; the
// other code is then tried under the same tests.
TEST(DetectApi, LowTrailThresholds) {
  auto repeat = [](const std::string& s, int n) {
    std::string r;
    for (int i = 0; i < n; ++i) r += s;
    return r;
  };
  const std::string high = "\xA4\xA4", low = "\xA4\x40";
  const std::string broken_sjis = repeat("\x88\n", 4);
  const unsigned none = ZANVER_IMPLAUSIBLE_NO_LOW_TRAILS;
  const unsigned many = ZANVER_IMPLAUSIBLE_MANY_LOW_TRAILS;
  struct {
    const char* what;
    std::string in;
    int code;
    unsigned failed;
  } cases[] = {
      {"5, none low", repeat(high, 5), ZANVER_BIG5, 0},
      {"6, none low", repeat(high, 6), ZANVER_NONE, none},
      {"31, none low", repeat(high, 31), ZANVER_NONE, none},
      {"31 + 1 low", repeat(high, 31) + low, ZANVER_NONE, none},
      {"30 + 2 low", repeat(high, 30) + repeat(low, 2), ZANVER_BIG5, 0},
      {"5 + symbols, none low", repeat(high, 5) + repeat("\xA1\xA1", 9),
       ZANVER_BIG5, 0},
      {"6 box pieces, none low", repeat("\xF9\xF9", 6), ZANVER_BIG5, 0},
      {"31, all low", repeat(low, 31), ZANVER_BIG5, 0},
      {"30 of 32 low", repeat(low, 30) + repeat(high, 2), ZANVER_BIG5, 0},
      {"31 of 32 low", repeat(low, 31) + high, ZANVER_NONE, many},
      {"32, all low", repeat(low, 32), ZANVER_NONE, many},
      {"31 of 32 low + symbols",
       repeat(low, 31) + high + repeat("\xA1\xA1", 40), ZANVER_NONE, many},
      // Shift-JIS decided and broken: BIG5 is taken instead only when it
      // passes these tests too.
      {"second choice, all low", broken_sjis + repeat(low, 40), ZANVER_NONE,
       ZANVER_IMPLAUSIBLE_BROKEN_LEADS},
      {"second choice, half low", broken_sjis + repeat(low + high, 20),
       ZANVER_BIG5, ZANVER_IMPLAUSIBLE_BROKEN_LEADS},
  };
  const unsigned flags = ZANVER_DOS_TEXT | ZANVER_DETECT_PLAUSIBLE;
  for (const auto& c : cases) {
    const Answer a = detect_whole(c.in, flags);
    EXPECT_STREQ(code_name(a.code), code_name(c.code)) << c.what;
    Detector d(flags);
    zanver_detect_feed(d.get(), c.in.data(), c.in.size());
    zanver_detect_finish(d.get());
    EXPECT_EQ(d.result().implausible, c.failed) << c.what;
  }
}

// With the check the decision waits for the window or the end.
TEST(DetectApi, PlausibilityWaitsForTheWindow) {
  {
    Detector d(ZANVER_DETECT_PLAUSIBLE);
    EXPECT_EQ(zanver_detect_feed(d.get(), "\xA4\x40", 2),
              ZANVER_DETECT_NEED_MORE);
    const std::string rest(64 * 1024 - 3, 'a');
    EXPECT_EQ(zanver_detect_feed(d.get(), rest.data(), rest.size()),
              ZANVER_DETECT_NEED_MORE);
    EXPECT_EQ(d.result().reason, ZANVER_REASON_NOTHING);  // no answer yet
    EXPECT_EQ(zanver_detect_feed(d.get(), "aa", 2), ZANVER_BIG5);
  }
  Detector d(ZANVER_DETECT_PLAUSIBLE);
  EXPECT_EQ(zanver_detect_feed(d.get(), "\x88\xEA", 2),
            ZANVER_DETECT_NEED_MORE);
  EXPECT_EQ(zanver_detect_finish(d.get()), ZANVER_SJIS);
}

// The reasons of the level 1 test, the other code and ZANVER_DETECT_UTF16,
// with the record's fields.
TEST(DetectApi, LevelOneOtherCodeAndUtf16Reasons) {
  const unsigned flags = ZANVER_DOS_TEXT | ZANVER_DETECT_UTF8 |
                         ZANVER_DETECT_PLAUSIBLE | ZANVER_DETECT_UTF16;
  // BIG5 level 2 hanzi only: not BIG5, and nothing as Shift-JIS.
  {
    const std::string in = "ab\xC9\x40\xC9\x40";
    Detector d(flags);
    zanver_detect_feed(d.get(), in.data(), in.size());
    EXPECT_EQ(zanver_detect_finish(d.get()), ZANVER_NONE);
    const zanver_detection r = d.result();
    EXPECT_EQ(r.reason, ZANVER_REASON_IMPLAUSIBLE);
    EXPECT_EQ(r.scanned_code, ZANVER_BIG5);
    EXPECT_EQ(r.byte_offset, 2u);
    EXPECT_EQ(r.implausible, ZANVER_IMPLAUSIBLE_FEW_LEVEL1);
  }
  // Shift-JIS after a half-width katakana: the other code.
  {
    std::string in = "\xB1";
    for (int i = 0; i < 16; ++i) in += "\x88\x9F\xE0\x40";
    Detector d(flags);
    zanver_detect_feed(d.get(), in.data(), in.size());
    EXPECT_EQ(zanver_detect_finish(d.get()), ZANVER_SJIS);
    const zanver_detection r = d.result();
    EXPECT_EQ(r.reason, ZANVER_REASON_OTHER_CODE);
    EXPECT_EQ(r.scanned_code, ZANVER_BIG5);
    EXPECT_EQ(r.byte_value, 0xB1);
    EXPECT_EQ(r.implausible, ZANVER_IMPLAUSIBLE_FEW_LEVEL1);
    // Without the plausibility check the scan's code stands.
    EXPECT_EQ(zanver_detect(in.data(), in.size(), ZANVER_DETECT_UTF8),
              ZANVER_BIG5);
  }
  // UTF-8 with two 2-byte sequences.
  EXPECT_EQ(detect_whole("caf\xC3\xA9 \xC3\xA0", flags).reason,
            ZANVER_REASON_UTF8);
  // Byte-order marks and 0x00 bytes, before the text rules.
  struct Utf16Case {
    std::string in;
    int reason;
  } cases[] = {
      {std::string("\xFF\xFE", 2), ZANVER_REASON_UTF16_BOM},
      {std::string("\xFE\xFF\x00\x41", 4), ZANVER_REASON_UTF16_BOM},
      {std::string("\x00\x00\xFE\xFF", 4), ZANVER_REASON_UTF16_BOM},
      {std::string("\x00\x00\xFE", 3), ZANVER_REASON_NUL_BYTES},
      {std::string("\x1A\x00\xA4\x40", 4), ZANVER_REASON_NUL_BYTES},
      {std::string("\x00\r\r\r\r\r\r\r", 8), ZANVER_REASON_NUL_BYTES},
      {std::string("\x00\r\r\r\r\r\r\r\r", 9), ZANVER_REASON_NOTHING},
      {std::string("\xEF\xBB\xBF\x00\x41\x00\x42\x00\x43", 9),
       ZANVER_REASON_NUL_BYTES},
  };
  for (const Utf16Case& c : cases) {
    const Answer a = detect_whole(c.in, flags);
    EXPECT_EQ(a.code, ZANVER_NONE) << hex(c.in);
    EXPECT_EQ(a.reason, c.reason) << hex(c.in);
  }
  // The answer waits for the 0x00 test: a UTF-8 byte-order mark is not
  // enough until 57,345 bytes but 0x00 have come, and those are taken.
  Detector d(flags);
  EXPECT_EQ(zanver_detect_feed(d.get(), "\xEF\xBB\xBF", 3),
            ZANVER_DETECT_NEED_MORE);
  const std::string rest(64 * 1024, 'a');
  EXPECT_EQ(zanver_detect_feed(d.get(), rest.data(), rest.size()), ZANVER_NONE);
  EXPECT_EQ(d.result().reason, ZANVER_REASON_UTF8_BOM);
  EXPECT_EQ(zanver_detector_taken(d.get()), 57345u);
}

// ZANVER_COPY_AS_STORED copies every byte as it stands, whatever the
// flags, and counts each as a character.
TEST(DetectApi, CopyAsStored) {
  const std::string in(
      "\xFF\xFE"
      "a\x00\r\x00\n\x00\x1A\x4E",
      10);
  std::string out(in.size(), '\0');
  EXPECT_EQ(zanver_convert_buffer(ZANVER_COPY_AS_STORED,
                                  ZANVER_DOS_TEXT | ZANVER_CRLF_OUTPUT,
                                  in.data(), in.size(), &out[0], out.size()),
            in.size());
  EXPECT_EQ(out, in);
  zanver_converter* c = zanver_open(ZANVER_COPY_AS_STORED, ZANVER_DOS_TEXT);
  ASSERT_NE(c, nullptr);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(in.data());
  std::size_t left = in.size();
  unsigned char buf[32];
  unsigned char* o = buf;
  std::size_t room = sizeof buf;
  EXPECT_EQ(zanver_convert(c, &p, &left, &o, &room), ZANVER_OK);
  EXPECT_EQ(zanver_flush(c, &o, &room), ZANVER_OK);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf),
                        static_cast<std::size_t>(o - buf)),
            in);
  zanver_counts n{};
  EXPECT_EQ(zanver_get_counts(c, &n), ZANVER_OK);
  EXPECT_EQ(n.characters, in.size());
  zanver_close(c);
}

}  // namespace
