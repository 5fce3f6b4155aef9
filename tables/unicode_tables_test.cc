// The readings as Unicode and their inverse: every cell read and written
// back, the cells that cannot come back (several cells read as one
// character) listed here one by one, and the inverse checked over every
// code point it covers.
#include "tables/unicode_tables.h"

#include <gtest/gtest.h>

#include <map>
#include <set>

#include "convert/byte_ranges.h"

namespace zanver {
namespace {

unsigned code_of(CodeCell c) { return (unsigned{c.first} << 8) | c.second; }

template <typename F>
void for_each_big5(F f) {
  for (unsigned lead = 0xA1; lead <= 0xFE; ++lead)
    for (unsigned trail = 0; trail < 256; ++trail)
      if (is_big5_trail_byte(trail)) f(lead, trail);
}

// The Shift-JIS pairs the program reads: the PC-98 rows and the Windows
// lead bytes 0xF0..0xFC.
template <typename F>
void for_each_sjis(F f) {
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if ((lead > 0x9F && lead < 0xE0) || lead == 0xEF) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail)
      if (trail != 0x7F) f(lead, trail);
  }
}

// The BIG5 codes that read as a character another, chosen code reads as
// too: code -> the chosen code.
const std::map<unsigned, unsigned> kBig5OneWay = {
    // The double-line and arc pieces of row 0xF9, also in row 0xA2.
    {0xF9E9, 0xA2A5},
    {0xF9EA, 0xA2A6},
    {0xF9EB, 0xA2A7},
    {0xF9F9, 0xA2A4},
    {0xF9FA, 0xA27E},
    {0xF9FB, 0xA2A1},
    {0xF9FC, 0xA2A2},
    {0xF9FD, 0xA2A3},
    // The extension area's repeats of codes outside it, and of its own.
    {0xC6DE, 0xA1B2},
    {0xC6DF, 0xC969},
    {0xC8AA, 0xA261},
    {0xC8BB, 0xD34E},
    {0xC8C4, 0xB5AE},
    {0xC8C5, 0xC6E0},
    {0xC8EF, 0xC8D1},
    // The Hangzhou numerals ten and thirty, the same characters as hanzi.
    {0xA2CC, 0xA451},
    {0xA2CE, 0xA4CA}};

// NEC row 13 symbols that JIS X 0208 has as well, and 0xEEF9 (full-width
// not sign).
const std::map<unsigned, unsigned> kSjisOneWay = {
    {0x8790, 0x81E0}, {0x8791, 0x81DF}, {0x8792, 0x81E7}, {0x8795, 0x81E3},
    {0x8796, 0x81DB}, {0x8797, 0x81DA}, {0x879A, 0x81E6}, {0x879B, 0x81BF},
    {0x879C, 0x81BE}, {0xEEF9, 0x81CA}};

TEST(UnicodeTables, EveryBig5CellComesBackButTheListedOnes) {
  int read = 0;
  std::set<unsigned> one_way;
  for_each_big5([&](unsigned lead, unsigned trail) {
    const unsigned code = (lead << 8) | trail;
    const char32_t c = big5_reading(lead, trail);
    if (c == 0) return;
    ++read;
    const unsigned back = code_of(big5_cell_for(c));
    if (back == code) return;
    one_way.insert(code);
    const auto listed = kBig5OneWay.find(code);
    ASSERT_NE(listed, kBig5OneWay.end()) << std::hex << code;
    EXPECT_EQ(back, listed->second) << std::hex << code;
  });
  // 14,758 cells less the 848 that stand for no character.
  EXPECT_EQ(read, 14758 - 848);
  EXPECT_EQ(one_way.size(), kBig5OneWay.size());
}

TEST(UnicodeTables, EverySjisCellComesBackButTheListedOnes) {
  int read = 0, windows = 0, box = 0;
  std::set<unsigned> one_way;
  for_each_sjis([&](unsigned lead, unsigned trail) {
    const unsigned code = (lead << 8) | trail;
    const char32_t c = sjis_reading(lead, trail, false);
    if (c == 0) return;
    ++read;
    const unsigned back = code_of(sjis_cell_for(c));
    if (back == code) return;
    one_way.insert(code);
    // The same character again within the PC-98 rows.
    EXPECT_EQ(sjis_reading(back >> 8, back & 0xFF, false), c)
        << std::hex << code;
    if (lead >= 0xF0) {
      ++windows;
      EXPECT_TRUE(back >= 0x8140 && back <= 0xEEFC) << std::hex << code;
    } else if (code >= 0x86A2 && code <= 0x86ED) {
      // A box piece that JIS X 0208 row 8 has, 0x849F..0x84BE.
      ++box;
      EXPECT_TRUE(back >= 0x849F && back <= 0x84BE) << std::hex << code;
    } else {
      const auto listed = kSjisOneWay.find(code);
      ASSERT_NE(listed, kSjisOneWay.end()) << std::hex << code;
      EXPECT_EQ(back, listed->second) << std::hex << code;
    }
  });
  EXPECT_EQ(windows, 388);  // every code of 0xFA40..0xFC4B
  EXPECT_EQ(box, 32);       // every piece of JIS X 0208 row 8
  EXPECT_EQ(one_way.size(), 388 + 32 + kSjisOneWay.size());
  // JIS X 0208 (6,879), NEC row 13 (83), the box pieces (76), the
  // NEC-selected IBM extension (374) and the Windows IBM extension (388).
  EXPECT_EQ(read, 6879 + 83 + 76 + 374 + 388);
}

TEST(UnicodeTables, UserCodesReadOnlyWithTheOptionAndComeBack) {
  int users = 0;
  for_each_sjis([&](unsigned lead, unsigned trail) {
    if (!is_sjis_user_code(lead, trail)) return;
    ++users;
    const unsigned code = (lead << 8) | trail;
    EXPECT_EQ(sjis_reading(lead, trail, false), 0u) << std::hex << code;
    const char32_t c = sjis_reading(lead, trail, true);
    ASSERT_NE(c, 0u) << std::hex << code;
    EXPECT_EQ(code_of(sjis_user_cell_for(c)), code) << std::hex << code;
    EXPECT_TRUE(is_no_cell(sjis_cell_for(c))) << std::hex << code;
  });
  EXPECT_EQ(users, 188);
  EXPECT_EQ(code_of(sjis_user_cell_for(U'你')), 0xEBA3u);
  EXPECT_EQ(code_of(sjis_user_cell_for(U'咻')), 0xEC9Eu);
  // 拚 and 鑣 are written with the user codes of 拼 and 鏢, which read
  // as those: as characters of their own they have none.
  EXPECT_EQ(code_of(sjis_user_cell_for(U'拼')), 0xEBC6u);
  EXPECT_TRUE(is_no_cell(sjis_user_cell_for(U'拚')));
  EXPECT_TRUE(is_no_cell(sjis_user_cell_for(U'鑣')));
  EXPECT_TRUE(is_no_cell(sjis_user_cell_for(U'中')));
  EXPECT_EQ(sjis_reading(0xEC, 0x7F, true), 0u);
  EXPECT_EQ(sjis_reading(0xEB, 0x9E, true), 0u);
}

// Whatever the inverse gives reads as the code point it was asked for.
TEST(UnicodeTables, EveryInverseCellReadsAsItsCodePoint) {
  int big5 = 0, sjis = 0;
  for (char32_t c = 0; c < 0x110000; ++c) {
    const CodeCell b = big5_cell_for(c);
    if (!is_no_cell(b)) {
      ++big5;
      EXPECT_EQ(big5_reading(b.first, b.second), c) << std::hex << c;
    }
    const CodeCell s = sjis_cell_for(c);
    if (is_single_byte_cell(s)) {
      ++sjis;
      EXPECT_EQ(sjis_byte_reading(s.first), c) << std::hex << c;
    } else if (!is_no_cell(s)) {
      ++sjis;
      EXPECT_LT(s.first, 0xF0) << std::hex << c;
      EXPECT_EQ(sjis_reading(s.first, s.second, false), c) << std::hex << c;
    }
  }
  EXPECT_EQ(big5, 14758 - 848 - static_cast<int>(kBig5OneWay.size()));
  EXPECT_EQ(sjis, 6879 + 83 + 76 + 374 - 32 -
                      static_cast<int>(kSjisOneWay.size()) + 63);
}

TEST(UnicodeTables, Readings) {
  struct Case {
    bool big5;
    unsigned code;
    char32_t reading;
  };
  const Case cases[] = {
      {true, 0xA140, 0x3000},  {true, 0xA440, U'一'},   {true, 0xA3E1, 0x20AC},
      {true, 0xA3C0, 0},       {true, 0xC6E7, U'ぁ'},   {true, 0xC87A, 0x200CC},
      {true, 0xC8A4, 0x27607}, {true, 0xC8FE, 0},       {true, 0xF9F9, 0x2550},
      {true, 0xFEFE, 0},       {true, 0xA17F, 0},       {true, 0xA0A1, 0},
      {false, 0x8140, 0x3000}, {false, 0x86A2, 0x2500}, {false, 0x86ED, 0x254B},
      {false, 0x86A1, 0},      {false, 0x8740, U'①'},   {false, 0x8790, 0x2252},
      {false, 0xED40, U'纊'},  {false, 0xFA40, 0x2170}, {false, 0xFC4B, U'黑'},
      {false, 0xFC4C, 0},      {false, 0x857F, 0},      {false, 0xEF40, 0},
      {false, 0x889F, U'亜'},  {false, 0x817F, 0},
  };
  for (const Case& k : cases) {
    const unsigned lead = k.code >> 8, trail = k.code & 0xFF;
    EXPECT_EQ(
        k.big5 ? big5_reading(lead, trail) : sjis_reading(lead, trail, true),
        k.reading)
        << std::hex << k.code;
  }
  for (unsigned b = 0; b < 256; ++b) {
    const char32_t ascii = b < 0x80 ? b : 0;
    EXPECT_EQ(big5_byte_reading(b), ascii) << b;
    EXPECT_EQ(sjis_byte_reading(b),
              b >= 0xA1 && b <= 0xDF ? 0xFF61 + (b - 0xA1) : ascii)
        << b;
  }
}

TEST(UnicodeTables, InverseEdges) {
  // The half-width katakana are one byte; their full-width forms two.
  for (char32_t c = 0xFF61; c <= 0xFF9F; ++c) {
    const CodeCell s = sjis_cell_for(c);
    EXPECT_TRUE(is_single_byte_cell(s)) << std::hex << c;
    EXPECT_EQ(s.first, 0xA1 + (c - 0xFF61)) << std::hex << c;
  }
  EXPECT_EQ(code_of(sjis_cell_for(U'ア')), 0x8341u);
  EXPECT_EQ(code_of(big5_cell_for(U'ア')), 0xC77Cu);  // extension area
  // Not in the tables: ASCII (its own byte), U+FFFD, surrogates, beyond.
  for (char32_t c : {0x00u, 0x41u, 0x7Fu, 0xFFFDu, 0xD800u, 0xDFFFu, 0x30000u,
                     0x10FFFFu, 0x110000u}) {
    EXPECT_TRUE(is_no_cell(big5_cell_for(c))) << std::hex << c;
    EXPECT_TRUE(is_no_cell(sjis_cell_for(c))) << std::hex << c;
    EXPECT_TRUE(is_no_cell(sjis_user_cell_for(c))) << std::hex << c;
  }
  EXPECT_EQ(code_of(big5_cell_for(0x27607)), 0xC8A4u);
  EXPECT_EQ(code_of(big5_cell_for(0x20AC)), 0xA3E1u);
  EXPECT_TRUE(is_no_cell(sjis_cell_for(0x20AC)));
  // The IBM extension is written in the PC-98 rows 0xED, 0xEE.
  EXPECT_EQ(code_of(sjis_cell_for(U'纊')), 0xED40u);
  EXPECT_EQ(code_of(sjis_cell_for(0x2170)), 0xEEEFu);
  EXPECT_EQ(code_of(sjis_cell_for(U'Ⅰ')), 0x8754u);
  // The box pieces JIS X 0208 lacks are the PC-98's; its double lines none.
  EXPECT_EQ(code_of(sjis_cell_for(0x254B)), 0x84B4u);
  EXPECT_EQ(code_of(sjis_cell_for(0x2504)), 0x86A6u);
  EXPECT_TRUE(is_no_cell(sjis_cell_for(0x2550)));
}

}  // namespace
}  // namespace zanver
