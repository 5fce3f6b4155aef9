#include "convert/lookup.h"

#include <gtest/gtest.h>

#include <cstddef>

#include "convert/byte_ranges.h"

namespace zanver {
namespace {

unsigned code_of(CodeCell c) { return (unsigned{c.first} << 8) | c.second; }

// Every valid code of a table, lead byte by lead byte and trail byte by
// trail byte as the tables are stored, gives the next position, and the
// last one is the table's last cell: checked when this file compiles.
constexpr bool positions_in_storage_order(
    bool (*has_row)(unsigned), bool (*is_trail)(unsigned),
    unsigned (*position)(unsigned, unsigned), std::size_t cells) {
  std::size_t k = 0;
  for (unsigned lead = 0; lead < 256; ++lead) {
    if (!has_row(lead)) continue;
    for (unsigned trail = 0; trail < 256; ++trail) {
      if (!is_trail(trail)) continue;
      if (position(lead, trail) != k++) return false;
    }
  }
  return k == cells;
}
static_assert(positions_in_storage_order(is_big5_lead_byte, is_big5_trail_byte,
                                         big5_to_sjis_position,
                                         sizeof Big5ToSjisTable /
                                             sizeof Big5ToSjisTable[0]),
              "big5_to_sjis_position walks Big5ToSjisTable in order");
static_assert(positions_in_storage_order(has_sjis_table_row, is_sjis_trail_byte,
                                         sjis_to_big5_position,
                                         sizeof SjisToBig5Table /
                                             sizeof SjisToBig5Table[0]),
              "sjis_to_big5_position walks SjisToBig5Table in order");

// The user-defined area has no position function: its lookup is walked.
TEST(LookupTest, UserWalkReadsEveryCellInStorageOrder) {
  std::size_t k = 0;
  for (unsigned lead : {0xEBu, 0xECu}) {
    for (unsigned trail = 0; trail < 256; ++trail) {
      if (!is_user_code(lead, trail)) continue;
      ASSERT_EQ(code_of(lookup_user_char(lead, trail)),
                code_of(UserCharTable[k]))
          << std::hex << lead << trail;
      ++k;
    }
  }
  EXPECT_EQ(k, sizeof UserCharTable / sizeof UserCharTable[0]);
}

// The fixed outputs are characters the tables know: each converts back.
TEST(LookupTest, FixedOutputsConvertBack) {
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
  EXPECT_EQ(code_of(lookup_big5_to_sjis(0xA5, 0x4C)),
            code_of(SJIS_HE_FALLBACK));
}

}  // namespace
}  // namespace zanver
