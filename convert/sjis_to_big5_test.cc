#include "convert/sjis_to_big5.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/convert_run.h"

namespace zanver {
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
      // Single bytes: 0x00-0x80, 0xA0, 0xEF and 0xFD-0xFF, including BIG5
      // lead bytes, are copied (the half-width katakana: below).
      {std::string("\x00\x80\xA0\xEF\xFD\xFE\xFF", 7), "*",
       std::string("\x00\x80\xA0\xEF\xFD\xFE\xFF", 7)},
      {"\xEF\x88\xEA", "*", "\xEF\xA4\x40"},
      {"\xFD\x40\xFF\x88\xEA", "*", "\xFD\x40\xFF\xA4\x40"},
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
      {"\x81\x1A"
       "A",
       "*", "\x81"},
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

// The Windows lead bytes 0xF0-0xFC. Each IBM extension code 0xFA40-0xFC4B
// is the same character as a code within 0x8140-0xEEFC (as code page 932
// reads both; JIS X 0208 first, then NEC row 13, then the NEC-selected IBM
// extension) and is written as that code is.
TEST(SjisToBig5, IbmExtensionAsTheSameCharactersCode) {
  struct Same {
    const char* ibm;
    const char* code;
  };
  const Same same[] = {
      {"\xFA\x5C", "\xED\x40"},  // the first NEC-selected kanji
      {"\xFA\x40", "\xEE\xEF"},  // small roman numeral one
      {"\xFA\x4A", "\x87\x54"},  // roman numeral one: NEC row 13
      {"\xFA\x54", "\x81\xCA"},  // not sign: JIS X 0208
      {"\xFA\x58", "\x87\x8A"},  // parenthesised kabushiki
      {"\xFA\x5B", "\x81\xE6"},  // because: JIS X 0208 before row 13
      {"\xFB\xFC", "\xEE\xE0"}, {"\xFC\x4B", "\xEE\xEC"},  // the last code
      {"\xFA\xB1", "\xED\x95"},                            // a name kanji
  };
  for (const Same& c : same) {
    for (const bool s : {false, true}) {
      for (const bool paged : {false, true}) {
        const std::string want = to_big5(c.code, false, s, paged);
        ASSERT_EQ(want.size(), 2u);
        EXPECT_EQ(hex(to_big5(c.ibm, false, s, paged)), hex(want))
            << "input " << hex(c.ibm) << (s ? " -s" : "")
            << (paged ? " paged" : "");
      }
    }
  }
}

TEST(SjisToBig5, WindowsLeadBytes) {
  const Case cases[] = {
      // IBM extension codes between other characters: family names and
      // san. The same character's code decides, a fold or a marker.
      {"\xFB\xFC\x8B\xB4\x82\xB3\x82\xF1", "*",
       "\xB0\xAA\xBE\xF4\xC6\xFB\xC7\x7A"},
      {"\x8E\x52\xFA\xB1\x82\xB3\x82\xF1", "", "\xA4\x73**\xC6\xFB\xC7\x7A"},
      {"\x8E\x52\xFA\xB1\x82\xB3\x82\xF1", "-s",
       "\xA4\x73\xA1\x40\xC6\xFB\xC7\x7A"},
      {"A\xFA\x5C\x82\xA0\n", "*", "A\xF5\xE7\xC6\xE8\r\n"},
      // The user area 0xF0-0xF9 and the codes after the IBM extension
      // have no counterpart.
      {"\xF0\x40\xF9\xFC\xFC\x4C\xFC\xFC", "", "********"},
      {"\xF0\x40\xFC\x4C", "-s", "\xA1\x40\xA1\x40"},
      // A marker cell of the same character's code is a marker here too.
      {"\xFA\x5B", "", "**"},
      {"\xFA\x5B", "-s", "\xA1\x40"},
      // A Windows lead byte before a byte that is no trail byte: both
      // bytes as they stand.
      {"\xFA\r\n", "*", "\xFA\r\n"},
      {"\xF0\x7F\xFC\xFD"
       "A",
       "*",
       "\xF0\x7F\xFC\xFD"
       "A"},
      {"\xFB\x20\x88\xEA", "*", "\xFB\x20\xA4\x40"},
      // Alone at the end of the input.
      {"\xFA", "*", "\xFA"},
      {"\x88\xEA\xFC", "*", "\xA4\x40\xFC"},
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

// The full-width counterparts (JIS X 0208, as SJIS) of the half-width
// katakana 0xA1..0xDF, in order: 。「」、・ヲァィゥェォャュョッー, アイウエオ
// ... ワン, and the spacing marks ゛ ゜.
const char FULL_WIDTH[] =
    "\x81\x42\x81\x75\x81\x76\x81\x41\x81\x45\x83\x92\x83\x40\x83\x42"
    "\x83\x44\x83\x46\x83\x48\x83\x83\x83\x85\x83\x87\x83\x62\x81\x5B"
    "\x83\x41\x83\x43\x83\x45\x83\x47\x83\x49\x83\x4A\x83\x4C\x83\x4E"
    "\x83\x50\x83\x52\x83\x54\x83\x56\x83\x58\x83\x5A\x83\x5C\x83\x5E"
    "\x83\x60\x83\x63\x83\x65\x83\x67\x83\x69\x83\x6A\x83\x6B\x83\x6C"
    "\x83\x6D\x83\x6E\x83\x71\x83\x74\x83\x77\x83\x7A\x83\x7D\x83\x7E"
    "\x83\x80\x83\x81\x83\x82\x83\x84\x83\x86\x83\x88\x83\x89\x83\x8A"
    "\x83\x8B\x83\x8C\x83\x8D\x83\x8F\x83\x93\x81\x4A\x81\x4B";

std::string full_width(unsigned kana) {
  return std::string(FULL_WIDTH + 2 * (kana - 0xA1), 2);
}

// The 26 kana that make one character with a following mark, and its SJIS
// code: カ..ト with ゛ (ガ..ド), ハ..ホ with ゛ and ゜, ウ with ゛ (ヴ).
std::string marked(unsigned kana, unsigned mark) {
  struct Entry {
    unsigned kana, mark;
    const char* code;
  };
  static const Entry entries[] = {
      {0xB6, 0xDE, "\x83\x4B"}, {0xB7, 0xDE, "\x83\x4D"},
      {0xB8, 0xDE, "\x83\x4F"}, {0xB9, 0xDE, "\x83\x51"},
      {0xBA, 0xDE, "\x83\x53"}, {0xBB, 0xDE, "\x83\x55"},
      {0xBC, 0xDE, "\x83\x57"}, {0xBD, 0xDE, "\x83\x59"},
      {0xBE, 0xDE, "\x83\x5B"}, {0xBF, 0xDE, "\x83\x5D"},
      {0xC0, 0xDE, "\x83\x5F"}, {0xC1, 0xDE, "\x83\x61"},
      {0xC2, 0xDE, "\x83\x64"}, {0xC3, 0xDE, "\x83\x66"},
      {0xC4, 0xDE, "\x83\x68"}, {0xCA, 0xDE, "\x83\x6F"},
      {0xCB, 0xDE, "\x83\x72"}, {0xCC, 0xDE, "\x83\x75"},
      {0xCD, 0xDE, "\x83\x78"}, {0xCE, 0xDE, "\x83\x7B"},
      {0xCA, 0xDF, "\x83\x70"}, {0xCB, 0xDF, "\x83\x73"},
      {0xCC, 0xDF, "\x83\x76"}, {0xCD, 0xDF, "\x83\x79"},
      {0xCE, 0xDF, "\x83\x7C"}, {0xB3, 0xDE, "\x83\x94"},
  };
  for (const Entry& e : entries) {
    if (e.kana == kana && e.mark == mark) return e.code;
  }
  return "";
}

// Each half-width katakana is written as the BIG5 of its full-width form,
// with -s too, paged or not; with a mark after it, as one character where
// JIS X 0208 has one, else as two.
TEST(SjisToBig5, HalfWidthKatakana) {
  int combined = 0;
  for (const bool s : {false, true}) {
    for (const bool paged : {false, true}) {
      for (unsigned k = 0xA1; k <= 0xDF; ++k) {
        const std::string kana(1, static_cast<char>(k));
        const std::string want = to_big5(full_width(k), false, s, paged);
        ASSERT_EQ(want.size(), 2u);
        EXPECT_NE(want, "**") << "kana " << hex(kana);
        EXPECT_EQ(hex(to_big5(kana, false, s, paged)), hex(want));
        EXPECT_EQ(hex(to_big5(kana + "A", false, s, paged)), hex(want + "A"));
        for (const unsigned m : {0xDEu, 0xDFu}) {
          const std::string mark(1, static_cast<char>(m));
          const std::string one = marked(k, m);
          const std::string two =
              want + to_big5(full_width(m), false, s, paged);
          const std::string got = to_big5(kana + mark, false, s, paged);
          if (one.empty()) {
            EXPECT_EQ(hex(got), hex(two)) << "kana " << hex(kana + mark);
          } else {
            EXPECT_EQ(hex(got), hex(to_big5(one, false, s, paged)))
                << "kana " << hex(kana + mark);
            ++combined;
          }
        }
      }
    }
  }
  EXPECT_EQ(combined, 26 * 4);
}

TEST(SjisToBig5, HalfWidthKatakanaCases) {
  const Case cases[] = {
      // ｱ ｰ ｡ ﾞ ﾟ: the BIG5 cells of ア ー 。 ゛ ゜ (the marks fold to 〝 and
      // °).
      {"\xB1\xB0\xA1\xDE\xDF", "*", "\xC7\x7C\xC6\xE3\xA1\x43\xA1\xA9\xA2\x58"},
      // ﾃﾞﾊﾞｲｽﾄﾞﾗｲﾊﾞｰなど: the marks join their kana; な and ど stay whole.
      {"\xC3\xDE\xCA\xDE\xB2\xBD\xC4\xDE\xD7\xB2\xCA\xDE\xB0\x82\xC8\x82\xC7",
       "*",
       "\xC7\xC3\xC7\xCC\xC7\x7E\xC7\xB5\xC7\xC5\xC7\xE5\xC7\x7E\xC7\xCC"
       "\xC6\xE3\xC7\x51\xC7\x50"},
      // ﾊﾟ, then ﾜﾞ and ｦﾞ, which stay two characters, and a mark after a
      // mark.
      {"\xCA\xDF\xDC\xDE\xA6\xDE\xDE\xDE", "*",
       "\xC7\xCD\xC7\xEB\xA1\xA9\xC7\xEE\xA1\xA9\xA1\xA9\xA1\xA9"},
      // A mark is taken only right after the kana: a CR between is dropped,
      // an LF or a 0x1A is not.
      {"\xB6\r\xDE", "*", "\xC7\xA8"},
      {"\xB6\n\xDE", "*", "\xC7\xA7\r\n\xA1\xA9"},
      {"\xB6\x1A\xDE", "*", "\xC7\xA7"},
      // A kana as the trail byte of a pair belongs to the pair.
      {"\x83\xB1", "*", "\xA3\x56"},
  };
  check(cases, sizeof cases / sizeof cases[0]);
}

// A kana at the end of a piece the reading rules work on, its mark at the
// start of the next (the converter takes STAGE_BYTES at a time).
TEST(SjisToBig5, KanaAndMarkAcrossBuffers) {
  for (const bool paged : {false, true}) {
    for (const std::size_t before : {STAGE_BYTES - 2, STAGE_BYTES - 1}) {
      const std::string text = std::string(before, 'a') + "\xB6\xDE\xCA";
      const std::string want =
          std::string(before, 'a') +
          to_big5(marked(0xB6, 0xDE), false, false, false) +
          to_big5(full_width(0xCA), false, false, false);
      EXPECT_EQ(hex(to_big5(text, false, false, paged).substr(before)),
                hex(want.substr(before)))
          << "kana at " << before << (paged ? " paged" : "");
    }
  }
}

}  // namespace
}  // namespace zanver
