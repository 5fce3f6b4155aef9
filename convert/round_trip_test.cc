#include <gtest/gtest.h>

#include <string>

#include "convert/big5_to_sjis.h"
#include "convert/lookup.h"
#include "convert/sjis_to_big5.h"
#include "tests/support/convert_run.h"

namespace zanver {
namespace {

std::string run(int convert, const std::string& in, bool u) {
  return test_support::convert_in_memory(convert, in, u, false, false);
}

// Prose of characters that both codes have, with ASCII and CR LF line ends.
const char kBig5Text[] =
    // A spring scene: corner brackets, hanzi, ideographic full stops.
    "\xA1\x75\xAC\x4B\xA4\xD1\xA8\xD3\xA4\x46\xA1\x43\xA1\x76\xA4\x73\xA4\x57"
    "\xAA\xBA\xAA\xE1\xB3\xA3\xB6\x7D\xA4\x46\xA1\x43\r\n"
    "\xA7\xDA\xAD\xCC\xA6\x62\xAA\x65\xC3\xE4\xAC\xDD\xA8\xA3\xAB\xDC\xA6\x68"
    "\xA4\x70\xB3\xBE\xA1\x43\xA4\xD1\xAE\xF0\xAB\xDC\xA6\x6E\xA1\x43\r\n"
    // A full-width space, digits and Latin letters in both widths.
    "\xA1\x40\xA2\xB0\xA2\xB1\xA2\xCF\xA2\xD0 ZANVER 1.0: BIG5 <-> SJIS\r\n";

TEST(RoundTrip, Big5TextComesBackByteForByte) {
  const std::string big5 = kBig5Text;
  for (const bool u : {false, true}) {
    const std::string sjis = run(ZANVER_BIG5_TO_SJIS, big5, u);
    EXPECT_EQ(sjis.find('*'), std::string::npos);
    EXPECT_TRUE(run(ZANVER_SJIS_TO_BIG5, sjis, false) == big5) << "-u " << u;
  }
}

TEST(RoundTrip, UserDefinedCharactersSurviveWithU) {
  // The BIG5 characters of the user-defined area, in its code order.
  std::string user_codes, big5;
  for (int lead = 0xEB; lead <= 0xEC; ++lead) {
    const int first = lead == 0xEB ? 0x9F : 0x40;
    const int last = lead == 0xEB ? 0xFC : 0x9E;
    for (int trail = first; trail <= last; ++trail) {
      if (trail == 0x7F) continue;
      const CodeCell cell = lookup_user_char(static_cast<unsigned char>(lead),
                                             static_cast<unsigned char>(trail));
      user_codes.push_back(static_cast<char>(lead));
      user_codes.push_back(static_cast<char>(trail));
      big5.push_back(static_cast<char>(cell.first));
      big5.push_back(static_cast<char>(cell.second));
    }
  }
  ASSERT_EQ(user_codes.size(), 2u * 188u);
  const std::string sjis = run(ZANVER_BIG5_TO_SJIS, big5, true);
  EXPECT_TRUE(sjis == user_codes);
  EXPECT_TRUE(run(ZANVER_SJIS_TO_BIG5, sjis, false) == big5);
  // Without -u none of them is written as a user-defined code.
  const std::string plain = run(ZANVER_BIG5_TO_SJIS, big5, false);
  ASSERT_EQ(plain.size(), big5.size());
  for (std::size_t i = 0; i < plain.size(); i += 2) {
    const unsigned char lead = static_cast<unsigned char>(plain[i]);
    EXPECT_TRUE(lead != 0xEB && lead != 0xEC) << "at byte " << i;
  }
}

}  // namespace
}  // namespace zanver
