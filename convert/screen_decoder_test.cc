#include "convert/screen_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zanver::SCREEN_BIG5;
using zanver::SCREEN_SJIS;
using zanver::SCREEN_UTF8;

// Decodes bytes in pieces cut at the given places, then finishes.
std::string decode(int code, const std::string& bytes,
                   std::initializer_list<std::size_t> cuts = {}) {
  zanver::ScreenDecoder d;
  zanver::init_screen_decoder(&d, code);
  std::string out;
  std::size_t from = 0;
  auto piece = [&](std::size_t to) {
    std::string buf(zanver::screen_room(to - from), '\0');
    const std::size_t n = zanver::decode_for_screen(
        &d, reinterpret_cast<const unsigned char*>(bytes.data()) + from,
        to - from, reinterpret_cast<unsigned char*>(&buf[0]));
    out += buf.substr(0, n);
    from = to;
  };
  for (const std::size_t cut : cuts) piece(cut);
  piece(bytes.size());
  char end[4];
  const std::size_t n =
      zanver::finish_screen_decoder(&d, reinterpret_cast<unsigned char*>(end));
  return out + std::string(end, n);
}

struct Case {
  int code;
  const char* bytes;
  const char* utf8;
};

// What the characters of each side show, the PC-98 and extension-area
// readings included, and what stands for nothing.
const Case CASES[] = {
    {SCREEN_SJIS, "A\r\n~\\", "A\r\n~\\"},
    {SCREEN_SJIS, "\x82\xA0\x88\x9F", "\xE3\x81\x82\xE4\xBA\x9C"},  // あ亜
    {SCREEN_SJIS, "\xB1\xDF", "\xEF\xBD\xB1\xEF\xBE\x9F"},  // half-width ｱﾟ
    {SCREEN_SJIS, "\x86\xA2\x86\xED", "\xE2\x94\x80\xE2\x95\x8B"},  // ─╋
    {SCREEN_SJIS, "\x87\x40", "\xE2\x91\xA0"},                      // ①
    {SCREEN_SJIS, "\xEB\x9F", "\xE7\xA2\x9F"},  // user-defined: the hanzi
    {SCREEN_SJIS, "\x85\x40", "\xEF\xBF\xBD"},  // no character: one U+FFFD
    {SCREEN_SJIS, "\x81\n", "\xEF\xBF\xBD\n"},  // a lead without its trail
    {SCREEN_SJIS, "\x80\xFD", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    // The Windows lead bytes: the IBM extension as code page 932 reads it
    // (ⅰ 﨑 髙 黑), the user area and the rest of 0xFC as no character;
    // 0xEF and 0xFD stay single bytes.
    {SCREEN_SJIS, "\xFA\x40\xFA\xB1\xFB\xFC\xFC\x4B",
     "\xE2\x85\xB0\xEF\xA8\x91\xE9\xAB\x99\xE9\xBB\x91"},
    {SCREEN_SJIS, "\xF0\x40\xFC\x4C", "\xEF\xBF\xBD\xEF\xBF\xBD"},
    {SCREEN_SJIS,
     "\xFA\n\xEF"
     "A\xFD",
     "\xEF\xBF\xBD\n\xEF\xBF\xBD"
     "A\xEF\xBF\xBD"},
    {SCREEN_BIG5, "\xA4\x40\xA1\x40", "\xE4\xB8\x80\xE3\x80\x80"},  // 一　
    {SCREEN_BIG5, "\xC6\xE7\xC7\xF3", "\xE3\x81\x81\xD0\x90"},      // ぁА
    {SCREEN_BIG5, "\xC8\x7A", "\xF0\xA0\x83\x8C"},  // beyond 16 bits
    {SCREEN_BIG5, "\xA4\x30",
     "\xEF\xBF\xBD"
     "0"},
    {SCREEN_BIG5, "\xB1", "\xEF\xBF\xBD"},  // half-width kana are SJIS's
};

TEST(ScreenDecoder, ShowsWhatTheBytesStandFor) {
  for (const Case& c : CASES) {
    EXPECT_EQ(decode(c.code, c.bytes), c.utf8) << c.bytes;
  }
}

#define BAD "\xEF\xBF\xBD"  // U+FFFD

// UTF-8 is itself when well-formed; each maximal part of an ill-formed
// sequence is one U+FFFD, and the byte that broke it is read afresh.
const Case UTF8_CASES[] = {
    {SCREEN_UTF8, "A\r\n\x7F", "A\r\n\x7F"},
    {SCREEN_UTF8, "\xC2\x80\xDF\xBF", "\xC2\x80\xDF\xBF"},
    {SCREEN_UTF8, "\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF",
     "\xE0\xA0\x80\xED\x9F\xBF\xEE\x80\x80\xEF\xBF\xBF"},
    {SCREEN_UTF8, "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF",
     "\xF0\x90\x80\x80\xF4\x8F\xBF\xBF"},
    {SCREEN_UTF8, "\x80\xBF", BAD BAD},                  // lone trail bytes
    {SCREEN_UTF8, "\xC0\xAF\xC1\xBF", BAD BAD BAD BAD},  // overlong, 2 bytes
    {SCREEN_UTF8, "\xE0\x9F\xBF", BAD BAD BAD},          // overlong, 3 bytes
    {SCREEN_UTF8, "\xF0\x8F\xBF\xBF", BAD BAD BAD BAD},  // overlong, 4 bytes
    {SCREEN_UTF8, "\xED\xA0\x80", BAD BAD BAD},          // a surrogate
    {SCREEN_UTF8, "\xF4\x90\x80\x80", BAD BAD BAD BAD},  // beyond U+10FFFF
    {SCREEN_UTF8, "\xF5\x80\xFE\xFF", BAD BAD BAD BAD},
    {SCREEN_UTF8,
     "\xE4\xB8"
     "A",
     BAD "A"},  // cut short
    {SCREEN_UTF8, "\xF0\x9F\x98\xE4\xB8\x80", BAD "\xE4\xB8\x80"},
    {SCREEN_UTF8, "\xE4\xB8\xC2\x80", BAD "\xC2\x80"},
    {SCREEN_UTF8, "\xE4\xB8", BAD},  // cut by the end
    {SCREEN_UTF8, "\xF0\x9F\x98", BAD},
};

TEST(ScreenDecoder, ChecksUtf8) {
  for (const Case& c : UTF8_CASES) {
    EXPECT_EQ(decode(c.code, c.bytes), c.utf8) << c.bytes;
  }
}

// Every sequence, well-formed or cut, split at every place comes out as it
// does whole; the room screen_room names is enough for every piece.
TEST(ScreenDecoder, Utf8SplitAtEveryPlaceComesOutAsWhole) {
  std::string text;
  for (const Case& c : UTF8_CASES) text += c.bytes;
  const std::string whole = decode(SCREEN_UTF8, text);
  for (std::size_t cut = 0; cut <= text.size(); ++cut) {
    for (std::size_t second = cut; second <= text.size() && second < cut + 5;
         ++second) {
      ASSERT_EQ(decode(SCREEN_UTF8, text, {cut, second}), whole)
          << cut << " " << second;
    }
  }
  EXPECT_EQ(decode(SCREEN_UTF8, "\xF0\x9F\x98\x80", {1, 2, 3}),
            "\xF0\x9F\x98\x80");
}

// What a UTF-8 state may hold: a sequence begun that can still end
// well-formed; never a whole one, a broken one or stray high bytes.
TEST(ScreenDecoder, Utf8StatesAreSequencesBegun) {
  for (const int state : {-1, 0xC2, 0xF4, 0xA0E0, 0x90F0, 0x8090F0, 0x8FF4}) {
    EXPECT_TRUE(zanver::is_screen_state(SCREEN_UTF8, state)) << state;
  }
  for (const unsigned state :
       {0u, 0x80u, 0xC1u, 0xF5u, 0x80C2u, 0x80E0u, 0xA0EDu, 0x7F90F0u, 0x90F4u,
        0x808080F0u, 0x800000E4u, 0xFFFFFFFEu}) {
    EXPECT_FALSE(zanver::is_screen_state(SCREEN_UTF8, static_cast<int>(state)))
        << state;
  }
  EXPECT_TRUE(zanver::is_screen_state(SCREEN_SJIS, 0x81));
  EXPECT_FALSE(zanver::is_screen_state(SCREEN_BIG5, 0x80E4));
}

TEST(ScreenDecoder, PairSplitBetweenWritesComesOutWhole) {
  const std::string sjis = "x\x82\xA0\x86\xA2y\x81";
  const std::string whole = decode(SCREEN_SJIS, sjis);
  for (std::size_t cut = 0; cut <= sjis.size(); ++cut) {
    EXPECT_EQ(decode(SCREEN_SJIS, sjis, {cut}), whole) << cut;
  }
  EXPECT_EQ(decode(SCREEN_BIG5, "\xA4\x40\xA4\x40", {1, 2, 3}),
            "\xE4\xB8\x80\xE4\xB8\x80");
}

}  // namespace
