#include "convert/lookup.h"

#include <gtest/gtest.h>

#include <cstddef>

namespace {

unsigned code_of(CodeCell c) { return (unsigned{c.first} << 8) | c.second; }

struct Position {
  unsigned code;
  std::size_t position;
};

// Walks the valid codes of a table in row and trail order, as the tables
// are stored, and checks that the lookup reads cell after cell.
TEST(LookupTest, Big5WalkReadsEveryCellInStorageOrder) {
  std::size_t k = 0;
  for (unsigned lead = 0xA1; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail > 0x7E && trail < 0xA1) continue;
      const CodeCell got = lookup_big5_to_sjis(lead, trail);
      ASSERT_EQ(code_of(got), code_of(Big5ToSjisTable[k]))
          << std::hex << "BIG5 " << lead << trail;
      ++k;
    }
  }
  EXPECT_EQ(k, sizeof Big5ToSjisTable / sizeof Big5ToSjisTable[0]);
}

TEST(LookupTest, SjisWalkReadsEveryCellInStorageOrder) {
  std::size_t k = 0;
  for (unsigned lead = 0x81; lead <= 0xEE; ++lead) {
    if (lead > 0x9F && lead < 0xE0) continue;
    if (lead == 0xEB || lead == 0xEC) continue;
    for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
      if (trail == 0x7F) continue;
      const CodeCell got = lookup_sjis_to_big5(lead, trail);
      ASSERT_EQ(code_of(got), code_of(SjisToBig5Table[k]))
          << std::hex << "SJIS " << lead << trail;
      ++k;
    }
  }
  EXPECT_EQ(k, sizeof SjisToBig5Table / sizeof SjisToBig5Table[0]);
}

TEST(LookupTest, UserWalkReadsEveryCellInStorageOrder) {
  std::size_t k = 0;
  for (unsigned trail = 0x9F; trail <= 0xFC; ++trail, ++k) {
    ASSERT_EQ(code_of(lookup_user_char(0xEB, trail)), code_of(UserCharTable[k]))
        << std::hex << "EB" << trail;
  }
  for (unsigned trail = 0x40; trail <= 0x9E; ++trail) {
    if (trail == 0x7F) continue;
    ASSERT_EQ(code_of(lookup_user_char(0xEC, trail)), code_of(UserCharTable[k]))
        << std::hex << "EC" << trail;
    ++k;
  }
  EXPECT_EQ(k, sizeof UserCharTable / sizeof UserCharTable[0]);
}

TEST(LookupTest, Big5RangeEdgesHitTheirPositions) {
  const Position cases[] = {
      {0xA140, 0},      {0xA17E, 62},   {0xA1A1, 63},    {0xA1FE, 156},
      {0xA240, 157},    {0xA27E, 219},  {0xA2A1, 220},   {0xFE40, 93 * 157},
      {0xFEFE, 14757},
  };
  for (const Position& c : cases) {
    EXPECT_EQ(code_of(lookup_big5_to_sjis(c.code >> 8, c.code & 0xFF)),
              code_of(Big5ToSjisTable[c.position]))
        << std::hex << c.code;
  }
}

TEST(LookupTest, SjisRangeEdgesHitTheirPositions) {
  const Position cases[] = {
      {0x8140, 0},             {0x817E, 62},           {0x8180, 63},
      {0x81FC, 187},           {0x8240, 188},          {0x9FFC, 30 * 188 + 187},
      {0xE040, 31 * 188},      {0xEAFC, 41 * 188 + 187}, {0xED40, 42 * 188},
      {0xEE40, 43 * 188},      {0xEEFC, 8271},
  };
  for (const Position& c : cases) {
    EXPECT_EQ(code_of(lookup_sjis_to_big5(c.code >> 8, c.code & 0xFF)),
              code_of(SjisToBig5Table[c.position]))
        << std::hex << c.code;
  }
}

TEST(LookupTest, UserRangeEdgesHitTheirPositions) {
  const Position cases[] = {
      {0xEB9F, 0},  {0xEBFC, 93},      {0xEC40, 94},
      {0xEC7E, 94 + 62}, {0xEC80, 94 + 63}, {0xEC9E, 94 + 93},
  };
  for (const Position& c : cases) {
    EXPECT_EQ(code_of(lookup_user_char(c.code >> 8, c.code & 0xFF)),
              code_of(UserCharTable[c.position]))
        << std::hex << c.code;
  }
}

// The cells at the edges of each table, by value.
TEST(LookupTest, EdgeCellValues) {
  struct Case {
    CodeCell (*lookup)(unsigned, unsigned);
    unsigned code;
    unsigned cell;
  };
  const Case cases[] = {
      {lookup_big5_to_sjis, 0xA140, 0x8140},  // full-width space
      {lookup_big5_to_sjis, 0xA17E, 0x816A},  // small right parenthesis
      {lookup_big5_to_sjis, 0xA1A1, 0x816F},  // small left curly bracket
      {lookup_big5_to_sjis, 0xA1FE, 0x815E},  // full-width solidus
      {lookup_big5_to_sjis, 0xA240, 0x815F},  // full-width reverse solidus
      {lookup_big5_to_sjis, 0xFEFE, 0x2A2A},  // user-defined row: no character
      {lookup_sjis_to_big5, 0x8140, 0xA140},  // full-width space
      {lookup_sjis_to_big5, 0x817E, 0xA1D1},  // multiplication sign
      {lookup_sjis_to_big5, 0x8180, 0xA1D2},  // division sign
      {lookup_sjis_to_big5, 0x81FC, 0x2A2A},  // large circle: BIG5 lacks it
      {lookup_sjis_to_big5, 0x9FFC, 0xBAB0},
      {lookup_sjis_to_big5, 0xE040, 0xBA79},
      {lookup_sjis_to_big5, 0xEAFC, 0x2A2A},  // no character
      {lookup_sjis_to_big5, 0xED40, 0xF5E7},
      {lookup_sjis_to_big5, 0xEEFC, 0xA1A8},  // full-width quotation mark
  };
  for (const Case& c : cases) {
    EXPECT_EQ(code_of(c.lookup(c.code >> 8, c.code & 0xFF)), c.cell)
        << std::hex << c.code;
  }
}

// The fixed outputs are characters the tables know: each converts back.
TEST(LookupTest, FixedOutputsConvertBack) {
  EXPECT_EQ(UNMAPPABLE_MARKER.first, 0x2A);
  EXPECT_EQ(UNMAPPABLE_MARKER.second, 0x2A);
  EXPECT_EQ(code_of(lookup_sjis_to_big5(SJIS_FULLWIDTH_SPACE.first,
                                        SJIS_FULLWIDTH_SPACE.second)),
            code_of(BIG5_FULLWIDTH_SPACE));
  EXPECT_EQ(code_of(lookup_big5_to_sjis(BIG5_FULLWIDTH_SPACE.first,
                                        BIG5_FULLWIDTH_SPACE.second)),
            code_of(SJIS_FULLWIDTH_SPACE));
  // 0x9B95 (U+5C13) comes back as BIG5 0xA741 (U+4F60).
  EXPECT_EQ(code_of(lookup_sjis_to_big5(SJIS_YOU_FALLBACK.first,
                                        SJIS_YOU_FALLBACK.second)),
            0xA741u);
  // 0x91BC (U+4ED6) is BIG5 0xA54C, and back.
  EXPECT_EQ(code_of(lookup_sjis_to_big5(SJIS_HE_FALLBACK.first,
                                        SJIS_HE_FALLBACK.second)),
            0xA54Cu);
  EXPECT_EQ(code_of(lookup_big5_to_sjis(0xA5, 0x4C)), code_of(SJIS_HE_FALLBACK));
}

}  // namespace
