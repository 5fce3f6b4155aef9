#include "tables/mapping_tables.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>

#include "convert/lookup.h"

namespace {

constexpr unsigned kMarker = 0x2A2A;

unsigned code_of(CodeCell c) { return (unsigned{c.first} << 8) | c.second; }

unsigned big5_to_sjis(unsigned code) {
  return code_of(lookup_big5_to_sjis(code >> 8, code & 0xFF));
}
unsigned sjis_to_big5(unsigned code) {
  return code_of(lookup_sjis_to_big5(code >> 8, code & 0xFF));
}
unsigned user_char(unsigned code) {
  return code_of(lookup_user_char(code >> 8, code & 0xFF));
}

struct Case {
  unsigned from;
  unsigned to;
  const char* what;
};

void expect_cases(unsigned (*lookup)(unsigned), const Case* begin,
                  const Case* end) {
  for (const Case* c = begin; c != end; ++c) {
    EXPECT_EQ(lookup(c->from), c->to)
        << std::hex << "0x" << c->from << " (" << c->what << ")";
  }
}

template <std::size_t N>
void expect_big5(const Case (&cases)[N]) {
  expect_cases(big5_to_sjis, cases, cases + N);
}
template <std::size_t N>
void expect_sjis(const Case (&cases)[N]) {
  expect_cases(sjis_to_big5, cases, cases + N);
}
template <std::size_t N>
void expect_user(const Case (&cases)[N]) {
  expect_cases(user_char, cases, cases + N);
}

// Every valid code of each table, in storage order.
template <typename F>
void for_each_big5(F f) {
  for (unsigned lead = 0xA1; lead <= 0xFE; ++lead)
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail)
      if (trail <= 0x7E || trail >= 0xA1) f((lead << 8) | trail);
}
template <typename F>
void for_each_sjis(F f) {
  for (unsigned lead = 0x81; lead <= 0xEE; ++lead) {
    if ((lead > 0x9F && lead < 0xE0) || lead == 0xEB || lead == 0xEC) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail)
      if (trail != 0x7F) f((lead << 8) | trail);
  }
}
template <typename F>
void for_each_user(F f) {
  for (unsigned trail = 0x9F; trail <= 0xFC; ++trail) f(0xEB00 | trail);
  for (unsigned trail = 0x40; trail <= 0x9E; ++trail)
    if (trail != 0x7F) f(0xEC00 | trail);
}

bool is_big5_trail(unsigned b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE);
}

// ---------------------------------------------------------------- BIG5 -> SJIS

TEST(Big5ToSjisTableTest, BaseRule) {
  const Case cases[] = {
      {0xA140, 0x8140, "full-width space"},
      {0xA440, 0x88EA, "U+4E00"},
      {0xA4A4, 0x9286, "U+4E2D"},
      {0xA1D0, 0x817C, "full-width hyphen-minus"},
      {0xA1E3, 0x8160, "full-width tilde"},
      {0xA1FC, 0x8161, "parallel to"},
      {0xA240, 0x815F, "full-width reverse solidus"},
      {0xA244, 0x818F, "full-width yen sign"},
      {0xA246, 0x8191, "full-width cent sign"},
      {0xA247, 0x8192, "full-width pound sign"},
      {0xC6DF, 0x8157, "U+4EDD in the extension area"},
      {0xF9D6, 0x8CE9, "U+7881 of the 0xF9 row"},
  };
  expect_big5(cases);
}

TEST(Big5ToSjisTableTest, CodesWithoutCharacterOrTarget) {
  const Case cases[] = {
      {0xA3C0, kMarker, "no character"},
      {0xA3E0, kMarker, "no character"},
      {0xA3E1, kMarker, "euro sign: SJIS lacks it"},
      {0xA3E2, kMarker, "no character"},
      {0xA3FE, kMarker, "no character"},
      {0xC8FE, kMarker, "no character"},
      {0xFA40, kMarker, "user-defined row"},
      {0xFEFE, kMarker, "user-defined row, last position"},
      {0xF9D5, kMarker, "U+9F98: SJIS lacks it"},
  };
  expect_big5(cases);
}

TEST(Big5ToSjisTableTest, NecRow13IsPreferred) {
  const Case cases[] = {
      {0xA1DC, 0x8790, "approximately equal"}, {0xA1DD, 0x8791, "identical to"},
      {0xA1EC, 0x8792, "integral"},            {0xA1D4, 0x8795, "square root"},
      {0xA1E6, 0x8796, "up tack"},             {0xA1E7, 0x8797, "angle"},
      {0xA1EE, 0x879A, "because"},             {0xA1E4, 0x879B, "intersection"},
      {0xA1E5, 0x879C, "union"},
  };
  expect_big5(cases);
}

TEST(Big5ToSjisTableTest, CompatibilityIdeographs) {
  const Case cases[] = {
      {0xC94A, 0x9959, "compatibility U+FA0C equals U+5140"},
      {0xA461, 0x9959, "U+5140"},
      {0xE8F9, 0xEDF9, "U+51DE: only its compatibility form U+FA15 in SJIS"},
      {0xA6D0, 0x8948, "U+7FBD: JIS code, not the IBM repeat"},
      {0xAFAB, 0x905F, "U+795E: JIS code, not the IBM repeat"},
      {0xBAD6, 0x959F, "U+798F: JIS code, not the IBM repeat"},
  };
  expect_big5(cases);
}

TEST(Big5ToSjisTableTest, ExtensionArea) {
  const Case cases[] = {
      {0xC6A1, 0x8740, "circled 1"},
      {0xC6AA, 0x8749, "circled 10"},
      {0xC6AB, 0x8740, "parenthesised 1 folds to circled 1"},
      {0xC6B4, 0x8749, "parenthesised 10 folds to circled 10"},
      {0xC6CA, 0x9AE7, "U+590A folds to U+5902"},
      {0xC6E7, 0x829F, "first hiragana"},
      {0xC77A, 0x82F1, "last hiragana"},
      {0xC77B, 0x8340, "first katakana"},
      {0xC7F2, 0x8396, "last katakana"},
      {0xC7F3, 0x8440, "Cyrillic capital A"},
      {0xC7F9, 0x8446, "Cyrillic capital IO after IE"},
      {0xC875, 0x8491, "Cyrillic small YA"},
      {0xC876, 0x81AA, "upwards white arrow folds to upwards arrow"},
      {0xC8A5, 0x8BF2, "first of the Japanese section"},
      {0xC8D1, 0x878A, "parenthesised kabushiki"},
      {0xC8EF, 0x878A, "the same character again"},
      {0xC8FD, 0xE760, "last of the Japanese section"},
  };
  expect_big5(cases);
}

TEST(Big5ToSjisTableTest, BoxPieces) {
  const Case cases[] = {
      {0xA1C2, 0x86A2, "macron as thin line"},
      {0xA1C3, 0x86A3, "full-width macron as heavy line"},
      {0xA1C4, 0x86A2, "full-width low line, although SJIS has it"},
      {0xA277, 0x86A2, "thin horizontal, although JIS row 8 has it"},
      {0xA271, 0x86DE, "thin cross"},
      {0xA27E, 0x86AE, "arc corner as thin square corner"},
      {0xA2A4, 0x86A2, "double horizontal in row 0xA2 as thin"},
      {0xA2A7, 0x86C6, "last of row 0xA2"},
      {0xF9DD, 0x86B1, "double corner as heavy"},
      {0xF9E1, 0x86ED, "double cross as heavy cross"},
      {0xF9F9, 0x86A3, "double horizontal in row 0xF9 as heavy"},
      {0xF9FA, 0x86B1, "arc corner in row 0xF9 as heavy square corner"},
      {0xF9FD, 0x86BD, "last piece of row 0xF9"},
  };
  expect_big5(cases);
}

TEST(Big5ToSjisTableTest, SymbolFolds) {
  const Case cases[] = {
      {0xA144, 0x8145, "although SJIS has the character"},
      {0xA1A9, 0x814A, "although SJIS has the character"},
      {0xA1AC, 0x814C, "although SJIS has the character"},
      {0xA258, 0x814B, "although SJIS has the character"},
      {0xA1C0, 0x90B3, "circled ideograph correct"},
      {0xA2CD, 0x9C4F, "U+5344 folds to U+5EFE"},
      {0xA3BB, 0x8145, "bopomofo light tone mark"},
      {0xF9FE, 0x81A1, "dark shade as black square"},
  };
  expect_big5(cases);
}

TEST(Big5ToSjisTableTest, Jis1978Positions) {
  const Case cases[] = {
      {0xB3F3, 0x8BC4, "U+582F"}, {0xBAB3, 0xE086, "U+7199"},
      {0xBABD, 0xE0F4, "U+7464"}, {0xBBBB, 0x9779, "U+9059"},
      {0xBBFE, 0x997A, "U+51DC"}, {0xBEA8, 0x9699, "U+5118"},
      {0xBFCF, 0x8AD0, "U+8AEB"}, {0xC056, 0x8C7A, "U+9838"},
      {0xC0CC, 0x954F, "U+6A9C"}, {0xC0DC, 0x9393, "U+6FE4"},
      {0xC268, 0x938E, "U+6AAE"}, {0xC2E2, 0x93F4, "U+9087"},
      {0xC3C1, 0x96F7, "U+85EA"}, {0xC3C7, 0x9488, "U+8805"},
      {0xC472, 0x9376, "U+792A"}, {0xC4E9, 0x8AC1, "U+704C"},
      {0xC4F7, 0x8A61, "U+8823"}, {0xC561, 0x89A7, "U+9DAF"},
      {0xC5A2, 0x9855, "U+7C60"}, {0xC5CD, 0x8A68, "U+652A"},
  };
  expect_big5(cases);
}

// The present-day codes of the 1978 kanji are never written.
TEST(Big5ToSjisTableTest, NoCellHoldsPresentDayCodesOf1978Kanji) {
  const std::set<unsigned> never = {
      0xEA9F, 0xEAA4, 0xEAA2, 0xEAA1, 0xEAA3, 0x98D4, 0xE67C,
      0xE8F2, 0x9E77, 0x9FB7, 0x9E8D, 0xE78E, 0xE54D, 0xE5A2,
      0xE1E8, 0x9FF3, 0xE579, 0xE9F2, 0xE2C4, 0x9D98,
  };
  for_each_big5([&](unsigned code) {
    EXPECT_EQ(never.count(big5_to_sjis(code)), 0u) << std::hex << code;
  });
}

TEST(Big5ToSjisTableTest, KanjiFolds) {
  const Case cases[] = {
      {0xA853, 0x9676, "U+6C92 to the simplified U+6CA1"},
      {0xACB0, 0xE0A8, "U+70BA to the older U+7232"},
      {0xB0A2, 0xE89D, "U+965D gets the code of U+965C"},
      {0xD445, 0xE89F, "U+965C gets the code of U+965D"},
      {0xA458, 0x8278, "U+4E2B as full-width Y"},
      {0xC941, 0x835A, "U+4E5C as katakana SE"},
      {0xA4BA, 0x93E0, "U+5167 to U+5185"},
      {0xA940, 0xE0DB, "U+5496 to U+73C8"},
      {0xF94B, 0xE646, "U+897B to U+8977, last of the list"},
  };
  expect_big5(cases);
}

TEST(Big5ToSjisTableTest, SingleBytePairs) {
  const Case cases[] = {
      {0xA1CA, 0x5E5E, "^^"}, {0xA1CB, 0x5E5E, "^^"}, {0xA1EA, 0x6C67, "lg"},
      {0xA1EB, 0x6C6E, "ln"}, {0xA253, 0x4B4D, "KM"},
      {0xA24B, 0xDF46, "half-width semi-voiced mark and F"},
  };
  expect_big5(cases);
}

TEST(Big5ToSjisTableTest, MarkersAlthoughSjisHasTheCharacter) {
  const Case cases[] = {
      {0xC968, kMarker, "U+4EE1"}, {0xC969, kMarker, "U+4EDD"},
      {0xCDF2, kMarker, "U+52C0"}, {0xCEF6, kMarker, "U+6634"},
      {0xEBEF, kMarker, "U+931D"}, {0xF3E4, kMarker, "U+9D6B"},
  };
  expect_big5(cases);
}

TEST(Big5ToSjisTableTest, UserDefinedCells) {
  const Case cases[] = {
      {0xBAD0, 0xEB9F, "first code of row EB"},
      {0xA741, 0xEBA3, "U+4F60"},
      {0xA66F, 0xEBA2, "U+5979"},
      {0xB842, 0xEBFC, "last code of row EB"},
      {0xBDF2, 0xEC40, "first code of row EC"},
      {0xAF7B, 0xEC7E, "before the gap at 0xEC7F"},
      {0xC45E, 0xEC80, "after the gap"},
      {0xABA6, 0xEC9E, "last code of row EC"},
      {0xABF7, 0xEBC6, "U+62FC"},
      {0xA9E9, 0xEBC6, "U+62DA shares the code of U+62FC"},
      {0xC3F0, 0xEBDC, "U+93E2"},
      {0xC5DF, 0xEBDC, "U+9463 shares the code of U+93E2"},
  };
  expect_big5(cases);
}

// ---------------------------------------------------------------- SJIS -> BIG5

TEST(SjisToBig5TableTest, BaseRule) {
  const Case cases[] = {
      {0x8140, 0xA140, "full-width space"},
      {0x824F, 0xA2AF, "full-width digit 0"},
      {0x8260, 0xA2CF, "full-width A"},
      {0x815F, 0xA240, "full-width reverse solidus"},
      {0x829F, 0xC6E7, "first hiragana"},
      {0x82F1, 0xC77A, "last hiragana"},
      {0x8340, 0xC77B, "first katakana"},
      {0x8396, 0xC7F2, "last katakana"},
      {0x8440, 0xC7F3, "Cyrillic capital A"},
      {0x8491, 0xC875, "Cyrillic small YA"},
      {0x8740, 0xC6A1, "circled 1"},
      {0x8754, 0xA2B9, "Roman numeral 1"},
      {0x875F, 0xC8D9, "square milli, Japanese section"},
      {0x8BF2, 0xC8A5, "U+55B0, Japanese section"},
      {0x89BC, 0xC8C2, "U+4EEE, Japanese section"},
      {0x8DE2, 0xC8C1, "U+5742, Japanese section"},
      {0xE886, 0xEC49, "U+95B9: order differs between the sets"},
      {0xE887, 0xEC48, "U+95BE"},
      {0xE086, 0xBAB3, "U+7155 folds to U+7199"},
      {0xED80, 0xB6EF, "compatibility U+FA10 equals U+585A"},
  };
  expect_sjis(cases);
}

// Ten characters have two BIG5 codes; the first of each pair is taken.
TEST(SjisToBig5TableTest, TwoBig5CodesForOneCharacter) {
  const Case cases[] = {
      {0x8156, 0xC6DE, "ditto mark, not 0xA1B2"},
      {0x8157, 0xC6DF, "U+4EDD, not 0xC969"},
      {0x8158, 0xC6E0, "U+3005, not 0xC8C5"},
      {0x878A, 0xC8D1, "parenthesised kabushiki, not 0xC8EF"},
      {0x8F5C, 0xA451, "U+5341, not 0xA2CC"},
      {0x99BF, 0xA4CA, "U+5345, not 0xA2CE"},
      {0x9959, 0xA461, "U+5140, not 0xC94A"},
      {0x9157, 0xC8AA, "U+7CCE, not 0xA261"},
      {0x927D, 0xC8C4, "U+7B51, not 0xB5AE"},
      {0x96AE, 0xC8BB, "U+7C8D, not 0xD34E"},
  };
  expect_sjis(cases);
}

TEST(SjisToBig5TableTest, BoxPieces) {
  const Case cases[] = {
      {0x86A1, kMarker, "before the pieces"},
      {0x86A2, 0xA277, "thin horizontal"},
      {0x86A3, 0xF9F9, "heavy horizontal as double, row 0xF9"},
      {0x86AE, 0xA27A, "thin corner"},
      {0x86B1, 0xF9DD, "heavy corner as double"},
      {0x86BF, 0xF9E9, "mixed piece, row 0xF9"},
      {0x86D2, 0xF9F0, "mixed piece"},
      {0x86DA, 0xF9F6, "mixed piece"},
      {0x86E1, 0xF9EA, "mixed cross, row 0xF9"},
      {0x86ED, 0xF9E1, "heavy cross as double"},
      {0x86EE, kMarker, "after the pieces"},
      {0x8540, kMarker, "row 0x85 has no character"},
      {0x85FC, kMarker, "row 0x85 has no character"},
  };
  expect_sjis(cases);
}

TEST(SjisToBig5TableTest, MarkersAlthoughBig5HasTheCharacter) {
  const Case cases[] = {
      {0x81AD, kMarker, "no character"},
      {0x81BE, kMarker, "union, JIS row 2"},
      {0x81E3, kMarker, "square root, JIS row 2"},
      {0x849F, kMarker, "thin box piece, JIS row 8"},
      {0x84A9, kMarker, "thin box piece, JIS row 8"},
      {0x8767, kMarker, "square liter"},
      {0x98A4, kMarker, "radical U+4E36"},
      {0xEA9F, kMarker, "U+582F"},
      {0xEAA0, kMarker, "U+69C7, BIG5 lacks it"},
      {0xEAA4, kMarker, "U+7199"},
      {0xEDF9, kMarker, "compatibility U+FA15"},
      {0xEEEF, kMarker, "small Roman numeral 1"},
      {0xEEF8, kMarker, "small Roman numeral 10"},
  };
  expect_sjis(cases);
}

TEST(SjisToBig5TableTest, OtherCharacterAndFolds) {
  const Case cases[] = {
      {0x8141, 0xA14E, "ideographic comma as small comma"},
      {0x8162, 0xA1FD, "vertical line as divides"},
      {0xE89D, 0xB0A2, "U+965C gets the code of U+965D"},
      {0xE89F, 0xD445, "U+965D gets the code of U+965C"},
      {0x889F, 0xA8C8, "U+4E9C to U+4E9E"},
      {0x98B1, 0xA8C8, "U+4E9E"},
      {0x8AC1, 0xC4E9, "U+6F45 to U+704C"},
      {0x9FF3, 0xC4E9, "U+704C"},
      {0x9B95, 0xA741, "U+5C13 to U+4F60"},
      {0xEE42, 0xBDDE, "compatibility U+FA16 to U+8C6C"},
      {0x9296, 0xBDDE, "U+732A to U+8C6C"},
      {0x8145, 0xA145, "katakana middle dot to hyphenation point"},
      {0xEEFC, 0xA1A8, "last code of the table"},
  };
  expect_sjis(cases);
}

// Cells where the plain reading of a list would give a neighbour's target.
TEST(SjisToBig5TableTest, TraditionalFormsNotNeighbours) {
  const Case cases[] = {
      {0x915D, 0xB4BF, "U+66FD to U+66FE, not U+7378"},
      {0x8F62, 0xC37E, "U+7363 to U+7378"},
      {0x92BA, 0xB1D5, "U+52C5 to U+6555, not U+52D2"},
      {0x95CD, 0xBF7B, "U+7B86 to U+7BE6, not U+84D6"},
      {0x96C9, 0xBD71, "U+7DEC is itself in BIG5"},
      {0x96CB, 0xC4D1, "U+9EBA to U+9EB5"},
      {0xE599, 0xE7B2, "U+874E is itself in BIG5"},
      {0xE597, 0xBDBD, "U+8778"},
  };
  expect_sjis(cases);
}

// ---------------------------------------------------------------- user area

TEST(UserCharTableTest, RowEdges) {
  const Case cases[] = {
      {0xEB9F, 0xBAD0, "U+789F"}, {0xEBFC, 0xB842, "U+776C"},
      {0xEC40, 0xBDF2, "U+8E29"}, {0xEC7E, 0xAF7B, "U+7838"},
      {0xEC80, 0xC45E, "U+5B7D"}, {0xEC9E, 0xABA6, "U+54BB"},
      {0xEBA3, 0xA741, "U+4F60"}, {0xEBC6, 0xABF7, "U+62FC"},
      {0xEBDC, 0xC3F0, "U+93E2"},
  };
  expect_user(cases);
}

TEST(UserCharTableTest, AssignmentsComeBackUnchanged) {
  std::set<unsigned> big5;
  for_each_user([&](unsigned user) {
    const unsigned b = user_char(user);
    big5.insert(b);
    EXPECT_EQ(big5_to_sjis(b), user) << std::hex << user << " -> " << b;
  });
  EXPECT_EQ(big5.size(), 188u);
}

// Only the assigned codes and two look-alikes reach the user-defined area.
TEST(UserCharTableTest, OnlyAssignedCodesAndTwoLookAlikesReachTheArea) {
  std::set<unsigned> assigned;
  for_each_user([&](unsigned user) { assigned.insert(user_char(user)); });
  for_each_big5([&](unsigned code) {
    const unsigned lead = big5_to_sjis(code) >> 8;
    const bool in_area = lead == 0xEB || lead == 0xEC;
    const bool expected =
        assigned.count(code) != 0 || code == 0xA9E9 || code == 0xC5DF;
    EXPECT_EQ(in_area, expected) << std::hex << code;
  });
}

// ---------------------------------------------------------------- all cells

void expect_cell_bytes(unsigned cell, const char* table, std::size_t i) {
  const unsigned first = cell >> 8;
  const unsigned second = cell & 0xFF;
  if (first == 0x2A || second == 0x2A) {
    EXPECT_EQ(cell, kMarker) << table << " position " << i;
    return;
  }
  for (unsigned b : {first, second}) {
    EXPECT_TRUE(b >= 0x40 && b <= 0xFE && b != 0x7F)
        << table << " position " << i << std::hex << " cell " << cell;
  }
}

TEST(MappingTablesTest, EveryCellIsTheMarkerOrSafeBytes) {
  std::size_t i = 0;
  for (const CodeCell& c : Big5ToSjisTable)
    expect_cell_bytes(code_of(c), "Big5ToSjisTable", i++);
  i = 0;
  for (const CodeCell& c : SjisToBig5Table)
    expect_cell_bytes(code_of(c), "SjisToBig5Table", i++);
  i = 0;
  for (const CodeCell& c : UserCharTable)
    expect_cell_bytes(code_of(c), "UserCharTable", i++);
}

TEST(MappingTablesTest, SjisToBig5CellsAreBig5Codes) {
  for_each_sjis([](unsigned code) {
    const unsigned cell = sjis_to_big5(code);
    if (cell == kMarker) return;
    EXPECT_TRUE((cell >> 8) >= 0xA1 && (cell >> 8) <= 0xF9 &&
                is_big5_trail(cell & 0xFF))
        << std::hex << code << " -> " << cell;
  });
}

TEST(MappingTablesTest, UserCellsAreBig5HanziNeverTheMarker) {
  for_each_user([](unsigned code) {
    const unsigned cell = user_char(code);
    const bool first_level = cell >= 0xA440 && cell <= 0xC67E;
    const bool second_level = cell >= 0xC940 && cell <= 0xF9D5;
    EXPECT_TRUE((first_level || second_level) && is_big5_trail(cell & 0xFF))
        << std::hex << code << " -> " << cell;
  });
}

}  // namespace
