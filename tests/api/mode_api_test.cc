// The one mode-to-direction table (zanver_direction_for_mode): every mode,
// code, reason and flag the call can be given, against the table as the
// header states it; zanver_direction_for as its -a; and the UTF-8
// directions, which converters refuse for now.

#include <gtest/gtest.h>

#include <climits>
#include <cstddef>
#include <string>

#include "zanver_private.h"

namespace {

constexpr zanver_direction UNSET = static_cast<zanver_direction>(77);

// The directions of the three analysing modes, by code (NONE, SJIS, BIG5).
constexpr zanver_direction ANALYSING[3][3] = {
    // -a
    {ZANVER_COPY, ZANVER_SJIS_TO_BIG5, ZANVER_BIG5_TO_SJIS},
    // -aj
    {ZANVER_COPY, ZANVER_COPY, ZANVER_BIG5_TO_SJIS},
    // -ab
    {ZANVER_COPY, ZANVER_SJIS_TO_BIG5, ZANVER_COPY},
};
// The direction of modes 4..7, whatever was found.
constexpr zanver_direction FIXED[4] = {ZANVER_BIG5_TO_SJIS, ZANVER_SJIS_TO_BIG5,
                                       ZANVER_UTF8_TO_SJIS,
                                       ZANVER_UTF8_TO_BIG5};

bool utf16_reason(int reason) {
  return reason == ZANVER_REASON_UTF16_BOM || reason == ZANVER_REASON_NUL_BYTES;
}

// What the header's table gives, or UNSET where the call must refuse.
zanver_direction expected(int mode, int code, int reason, unsigned flags) {
  if (code < 0 || code > 2 || mode < 1 || mode > 7) return UNSET;
  if ((flags & ~(ZANVER_WRITE_UTF8 | ZANVER_PROGRAM_FLAGS)) != 0) return UNSET;
  zanver_direction d = mode >= 4              ? FIXED[mode - 4]
                       : utf16_reason(reason) ? ZANVER_COPY_AS_STORED
                                              : ANALYSING[mode - 1][code];
  if ((flags & ZANVER_WRITE_UTF8) != 0) {
    if (d == ZANVER_BIG5_TO_SJIS) d = ZANVER_BIG5_TO_UTF8;
    if (d == ZANVER_SJIS_TO_BIG5) d = ZANVER_SJIS_TO_UTF8;
  }
  return d;
}

TEST(ModeApi, EveryModeCodeReasonAndFlag) {
  const int modes[] = {INT_MIN, -1, 0, 1, 2, 3, 4, 5, 6, 7, 8, INT_MAX};
  const int codes[] = {INT_MIN, -2, -1, 0, 1, 2, 3, 4, INT_MAX};
  const int reasons[] = {-1, 0, 1, 2, 3, 4, 5, 6, 7, 8};
  const unsigned flags[] = {0u,
                            ZANVER_WRITE_UTF8,
                            ZANVER_PROGRAM_FLAGS,
                            ZANVER_PROGRAM_FLAGS | ZANVER_WRITE_UTF8,
                            0x400u,
                            ZANVER_WRITE_UTF8 | 0x80000000u};
  int refused = 0;
  for (int mode : modes) {
    for (int code : codes) {
      for (int reason : reasons) {
        for (unsigned f : flags) {
          zanver_detection found{};
          found.code = static_cast<zanver_code>(code);
          found.reason = reason;
          const zanver_direction want = expected(mode, code, reason, f);
          zanver_direction got = UNSET;
          const int r = zanver_direction_for_mode(
              &found, static_cast<zanver_mode>(mode), f, &got);
          ASSERT_EQ(r, want == UNSET ? ZANVER_INVALID : ZANVER_OK)
              << "mode " << mode << ", code " << code << ", reason " << reason
              << ", flags " << f;
          ASSERT_EQ(got, want) << "mode " << mode << ", code " << code
                               << ", reason " << reason << ", flags " << f;
          refused += r != ZANVER_OK;
        }
      }
    }
  }
  EXPECT_GT(refused, 0);
}

// The modes that do not look at the detection still refuse a detection
// that cannot be one, and a null argument.
TEST(ModeApi, RefusesWhatIsNoDetectionInEveryMode) {
  for (int mode = ZANVER_MODE_ANALYSE; mode <= ZANVER_MODE_UTF8_TO_BIG5;
       ++mode) {
    zanver_detection found{};
    zanver_direction d = UNSET;
    const zanver_mode m = static_cast<zanver_mode>(mode);
    EXPECT_EQ(zanver_direction_for_mode(nullptr, m, 0, &d), ZANVER_INVALID);
    EXPECT_EQ(zanver_direction_for_mode(&found, m, 0, nullptr), ZANVER_INVALID);
    found.code = static_cast<zanver_code>(3);
    EXPECT_EQ(zanver_direction_for_mode(&found, m, 0, &d), ZANVER_INVALID);
    EXPECT_EQ(d, UNSET);
  }
}

// zanver_direction_for is -a: the same answer for every code and reason,
// so a code out of range is refused whatever the reason says.
TEST(ModeApi, DirectionForIsTheAnalysingMode) {
  for (int code : {INT_MIN, -2, -1, 0, 1, 2, 3, 4, INT_MAX}) {
    for (int reason = -1; reason <= 8; ++reason) {
      zanver_detection found{};
      found.code = static_cast<zanver_code>(code);
      found.reason = reason;
      zanver_direction want = UNSET;
      zanver_direction got = UNSET;
      const int r =
          zanver_direction_for_mode(&found, ZANVER_MODE_ANALYSE, 0, &want);
      EXPECT_EQ(zanver_direction_for(&found, &got), r) << code << " " << reason;
      EXPECT_EQ(got, want) << code << " " << reason;
      if (code < 0 || code > 2) {
        EXPECT_EQ(r, ZANVER_INVALID) << code << " " << reason;
      }
    }
  }
}

// Every direction the table gives opens a converter; the flag that
// chooses the UTF-8 ones is taken by a converter and changes nothing.
TEST(ModeApi, ConvertersTakeTheUtf8DirectionsAndIgnoreTheFlag) {
  for (zanver_direction d : {ZANVER_BIG5_TO_UTF8, ZANVER_SJIS_TO_UTF8,
                             ZANVER_UTF8_TO_SJIS, ZANVER_UTF8_TO_BIG5}) {
    zanver_converter* c = nullptr;
    EXPECT_EQ(zanver_converter_open(&c, d, 0), ZANVER_OK) << d;
    EXPECT_NE(c, nullptr);
    zanver_converter_close(c);
  }
  const unsigned char big5[] = {'a', 0xA4, 0x40, '\n'};
  unsigned char with[8];
  unsigned char without[8];
  std::size_t with_size = sizeof with;
  std::size_t without_size = sizeof without;
  ASSERT_EQ(zanver_convert_whole(ZANVER_BIG5_TO_SJIS, ZANVER_WRITE_UTF8, big5,
                                 sizeof big5, with, &with_size),
            ZANVER_OK);
  ASSERT_EQ(zanver_convert_whole(ZANVER_BIG5_TO_SJIS, 0, big5, sizeof big5,
                                 without, &without_size),
            ZANVER_OK);
  ASSERT_EQ(with_size, without_size);
  EXPECT_EQ(std::string(with, with + with_size),
            std::string(without, without + without_size));
  zanver_detection r{};
  EXPECT_EQ(
      zanver_detect_buffer(big5, sizeof big5, ZANVER_WRITE_UTF8, &r, sizeof r),
      ZANVER_OK);
  EXPECT_EQ(r.code, ZANVER_BIG5);
}

}  // namespace
