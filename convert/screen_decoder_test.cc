#include "convert/screen_decoder.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using zanver::SCREEN_BIG5;
using zanver::SCREEN_SJIS;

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
