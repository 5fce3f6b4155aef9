// What every cell must be for the converters: the marker or safe bytes,
// and codes of the other side. What each cell holds is checked against
// the system's iconv by tables/iconv_check.py (CTest: tables_iconv), and
// against tables/data/ by the regeneration test.
#include "tables/mapping_tables.h"

#include <gtest/gtest.h>

#include <cstddef>
#include <set>

#include "convert/byte_ranges.h"
#include "convert/lookup.h"

namespace zanver {
namespace {

// A cell is two bytes, written first then second: the converters count on
// room for two output bytes per input byte, and index the tables directly.
static_assert(sizeof(CodeCell) == 2, "a cell is two bytes");
static_assert(sizeof(Big5ToSjisTable) == 94 * 157 * 2 &&
                  sizeof(SjisToBig5Table) == 44 * 188 * 2 &&
                  sizeof(UserCharTable) == 188 * 2,
              "the tables' sizes");

unsigned code_of(CodeCell c) { return (unsigned{c.first} << 8) | c.second; }

const unsigned kMarker = code_of(UNMAPPABLE_MARKER);

unsigned big5_to_sjis(unsigned code) {
  return code_of(lookup_big5_to_sjis(code >> 8, code & 0xFF));
}
unsigned sjis_to_big5(unsigned code) {
  return code_of(lookup_sjis_to_big5(code >> 8, code & 0xFF));
}
unsigned user_char(unsigned code) {
  return code_of(lookup_user_char(code >> 8, code & 0xFF));
}

// Every valid code of each table, in storage order.
template <typename F>
void for_each_sjis(F f) {
  for (unsigned lead = 0; lead < 256; ++lead) {
    if (!has_sjis_table_row(lead)) continue;
    for (unsigned trail = 0; trail < 256; ++trail)
      if (is_sjis_trail_byte(trail)) f((lead << 8) | trail);
  }
}
template <typename F>
void for_each_user(F f) {
  for (unsigned lead : {0xEBu, 0xECu})
    for (unsigned trail = 0; trail < 256; ++trail)
      if (is_user_code(lead, trail)) f((lead << 8) | trail);
}

// ---------------------------------------------------------------- all cells

void expect_cell_bytes(unsigned cell, const char* table, std::size_t i) {
  const unsigned first = cell >> 8;
  const unsigned second = cell & 0xFF;
  if (first == UNMAPPABLE_MARKER.first || second == UNMAPPABLE_MARKER.first) {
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
                is_big5_trail_byte(cell & 0xFF))
        << std::hex << code << " -> " << cell;
  });
}

TEST(MappingTablesTest, UserCellsAreBig5HanziNeverTheMarker) {
  for_each_user([](unsigned code) {
    const unsigned cell = user_char(code);
    const bool first_level = cell >= 0xA440 && cell <= 0xC67E;
    const bool second_level = cell >= 0xC940 && cell <= 0xF9D5;
    EXPECT_TRUE((first_level || second_level) &&
                is_big5_trail_byte(cell & 0xFF))
        << std::hex << code << " -> " << cell;
  });
}

// With -u, each of the 188 user-defined codes stands for its own BIG5
// hanzi, which is written back as that code.
TEST(MappingTablesTest, UserCodesComeBackUnchanged) {
  std::set<unsigned> big5;
  for_each_user([&](unsigned user) {
    const unsigned b = user_char(user);
    big5.insert(b);
    EXPECT_EQ(big5_to_sjis(b), user) << std::hex << user << " -> " << b;
  });
  EXPECT_EQ(big5.size(), 188u);
}

// Each IBM extension code names another code of the same character, one
// the converter can look up: within 0x8140..0xEEFC, in a row of
// SjisToBig5Table, with a trail byte; no two IBM codes name the same one.
TEST(MappingTablesTest, IbmExtensionCodesNameATableCode) {
  static_assert(sizeof(IbmExtensionTable) == 388 * 2, "388 IBM codes");
  std::set<unsigned> named;
  unsigned codes = 0;
  for (unsigned lead = 0xF0; lead <= 0xFC; ++lead) {
    for (unsigned trail = 0; trail < 256; ++trail) {
      if (!is_sjis_trail_byte(trail) || !is_ibm_extension_code(lead, trail)) {
        continue;
      }
      ++codes;
      const CodeCell same = lookup_ibm_extension(lead, trail);
      const unsigned code = code_of(same);
      EXPECT_TRUE(code >= 0x8140 && code <= 0xEEFC &&
                  has_sjis_table_row(same.first) &&
                  is_sjis_trail_byte(same.second))
          << std::hex << ((lead << 8) | trail) << " -> " << code;
      named.insert(code);
    }
  }
  EXPECT_EQ(codes, 388u);
  EXPECT_EQ(named.size(), 388u);
}

}  // namespace
}  // namespace zanver
