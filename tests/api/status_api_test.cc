// The calls of the library's status convention (include/zanver.h): an int
// status with the answer through an out-parameter, every flag-taking call
// refusing a bit it does not know, results that write no byte past the
// caller's struct_size, and the screen call refusing a state that is no
// lead byte.

#include <gtest/gtest.h>

#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "zanver_private.h"

namespace {

// Every bit some call takes; any other is unknown everywhere.
constexpr unsigned KNOWN = ZANVER_DOS_TEXT | ZANVER_USER_CHARS |
                           ZANVER_FULLWIDTH_SPACE | ZANVER_DETECT_UTF8 |
                           ZANVER_CRLF_OUTPUT | ZANVER_NO_WIDE |
                           ZANVER_NO_COUNTS | ZANVER_DETECT_PLAUSIBLE |
                           ZANVER_DETECT_UTF16 | ZANVER_WRITE_UTF8;

// Each of the 32 bits is passed alone to every call below. One KNOWN mask serves them all, so a
// bit that means something only to the detector must still be accepted by a converter. The form of
// refusal differs by call: ZANVER_INVALID from those that return a status, null with errno set to
// EINVAL from those that return a handle, and the largest size_t from those that return a size.
TEST(StatusApi, EveryCallRefusesAnUnknownFlag) {
  const unsigned char text[] = {'a', 0xA4, 0x40, 0x0D, 0x0A};
  for (unsigned bit = 0; bit < 32; ++bit) {
    const unsigned flag = 1u << bit;
    SCOPED_TRACE(flag);
    const bool known = (KNOWN & flag) != 0;
    // The handle starts as a non-null address, so finding null after a refused bit shows that the
    // open call itself stored it there.
    zanver_converter* c = reinterpret_cast<zanver_converter*>(&errno);
    const int opened = zanver_converter_open(&c, ZANVER_BIG5_TO_SJIS, flag);
    EXPECT_EQ(opened, known ? ZANVER_OK : ZANVER_INVALID);
    EXPECT_EQ(c == nullptr, !known);
    // After a refused bit this passes null, so the loop also relies on the close calls taking
    // null.
    zanver_converter_close(c);
    zanver_detector* d = reinterpret_cast<zanver_detector*>(&errno);
    EXPECT_EQ(zanver_detector_open(&d, flag),
              known ? ZANVER_OK : ZANVER_INVALID);
    EXPECT_EQ(d == nullptr, !known);
    zanver_detector_close(d);

    // Cleared first, so an EINVAL seen below was set by this call and is not left from an earlier
    // one.
    errno = 0;
    c = zanver_open(ZANVER_COPY, flag);
    EXPECT_EQ(c == nullptr, !known);
    if (!known) {
      EXPECT_EQ(errno, EINVAL);
    }
    zanver_close(c);
    errno = 0;
    d = zanver_detector_new(flag);
    EXPECT_EQ(d == nullptr, !known);
    if (!known) {
      EXPECT_EQ(errno, EINVAL);
    }
    zanver_detector_free(d);

    // This call returns the code and the failure through the same int, so the test compares the
    // two as plain ints.
    const int code = zanver_detect(text, sizeof text, flag);
    EXPECT_EQ(code, known ? int{ZANVER_BIG5} : int{ZANVER_INVALID});
    zanver_detection r;
    // The fill makes an untouched result recognisable: after a refusal r.code must still read
    // 0x5A5A5A5A.
    std::memset(&r, 0x5A, sizeof r);
    EXPECT_EQ(zanver_detect_buffer(text, sizeof text, flag, &r, sizeof r),
              known ? ZANVER_OK : ZANVER_INVALID);
    EXPECT_EQ(r.code,
              known ? ZANVER_BIG5 : static_cast<zanver_code>(0x5A5A5A5A));

    unsigned char out[16];
    const std::size_t size = zanver_convert_buffer(
        ZANVER_BIG5_TO_SJIS, flag, text, sizeof text, out, sizeof out);
    EXPECT_EQ(size == static_cast<std::size_t>(-1), !known);
    unsigned char copy[sizeof text];
    std::memcpy(copy, text, sizeof text);
    int ended = 0;
    // The rules work in place, hence the copy. Of the five bytes 61 A4 40 0D 0A the CR is dropped
    // and four are kept; a refused flag must leave the copy as it was.
    const std::size_t kept =
        zanver_apply_reading_rules(copy, sizeof copy, &ended, flag);
    EXPECT_EQ(kept, known ? sizeof text - 1 : static_cast<std::size_t>(-1));
    if (!known) {
      EXPECT_EQ(std::memcmp(copy, text, sizeof text), 0);
    }
  }
}

TEST(StatusApi, OpenRefusesWhatItCannotTake) {
  EXPECT_EQ(zanver_converter_open(nullptr, ZANVER_COPY, 0), ZANVER_INVALID);
  EXPECT_EQ(zanver_detector_open(nullptr, 0), ZANVER_INVALID);
  // The values just outside the directions and the extremes of int, given to both the status call
  // and the one that reports through errno.
  for (int direction : {-1, 8, INT_MIN, INT_MAX}) {
    zanver_converter* c = nullptr;
    EXPECT_EQ(
        zanver_converter_open(&c, static_cast<zanver_direction>(direction), 0),
        ZANVER_INVALID);
    EXPECT_EQ(c, nullptr);
    errno = 0;
    EXPECT_EQ(zanver_open(direction, 0), nullptr);
    EXPECT_EQ(errno, EINVAL);
  }
  const unsigned char a = 'a';
  zanver_detection r{};
  EXPECT_EQ(zanver_detect_buffer(nullptr, 1, 0, &r, sizeof r), ZANVER_INVALID);
  EXPECT_EQ(zanver_detect_buffer(&a, 1, 0, nullptr, sizeof r), ZANVER_INVALID);
  EXPECT_EQ(zanver_detect(nullptr, 1, 0), ZANVER_INVALID);
  // Null is refused only when the size says there are bytes to read; with size 0 it is an empty
  // input, which has the answer ZANVER_NONE.
  EXPECT_EQ(zanver_detect(nullptr, 0, 0), ZANVER_NONE);
  int ended = 0;
  unsigned char b = 'b';
  EXPECT_EQ(zanver_apply_reading_rules(nullptr, 1, &ended, 0),
            static_cast<std::size_t>(-1));
  EXPECT_EQ(zanver_apply_reading_rules(&b, 1, nullptr, 0),
            static_cast<std::size_t>(-1));
  EXPECT_EQ(zanver_apply_reading_rules(nullptr, 0, &ended, 0), 0u);
}

TEST(StatusApi, TheDirectionForADetection) {
  // With ZANVER_NONE the reason decides between the two kinds of copy; with the other two codes
  // the code alone gives the direction in these rows.
  const struct {
    int code;
    int reason;
    int status;
    zanver_direction direction;
  } cases[] = {
      {ZANVER_NONE, ZANVER_REASON_NOTHING, ZANVER_OK, ZANVER_COPY},
      {ZANVER_NONE, ZANVER_REASON_UTF8, ZANVER_OK, ZANVER_COPY},
      {ZANVER_NONE, ZANVER_REASON_UTF16_BOM, ZANVER_OK, ZANVER_COPY_AS_STORED},
      {ZANVER_NONE, ZANVER_REASON_NUL_BYTES, ZANVER_OK, ZANVER_COPY_AS_STORED},
      {ZANVER_SJIS, ZANVER_REASON_BYTE, ZANVER_OK, ZANVER_SJIS_TO_BIG5},
      {ZANVER_BIG5, ZANVER_REASON_BYTE, ZANVER_OK, ZANVER_BIG5_TO_SJIS},
      {ZANVER_SJIS, ZANVER_REASON_OTHER_CODE, ZANVER_OK, ZANVER_SJIS_TO_BIG5},
      {-1, ZANVER_REASON_BYTE, ZANVER_INVALID,
       static_cast<zanver_direction>(77)},
      {3, ZANVER_REASON_BYTE, ZANVER_INVALID,
       static_cast<zanver_direction>(77)},
  };
  for (const auto& k : cases) {
    zanver_detection found{};
    found.code = static_cast<zanver_code>(k.code);
    found.reason = k.reason;
    // 77 is no direction, so the refused rows, which expect 77 back, show that a refusal leaves
    // the out-parameter alone.
    zanver_direction d = static_cast<zanver_direction>(77);
    EXPECT_EQ(zanver_direction_for(&found, &d), k.status) << k.code;
    EXPECT_EQ(d, k.direction) << k.code << " " << k.reason;
  }
  zanver_detection found{};
  zanver_direction d = ZANVER_COPY;
  EXPECT_EQ(zanver_direction_for(&found, nullptr), ZANVER_INVALID);
  EXPECT_EQ(zanver_direction_for(nullptr, &d), ZANVER_INVALID);
}

// The bytes a sized call leaves in a buffer of room bytes, all 0xEE before,
// when it is told struct_size.
template <class Call>
std::vector<unsigned char> sized(std::size_t room, std::size_t struct_size,
                                 int want, Call call) {
  std::vector<unsigned char> buf(room, 0xEE);
  EXPECT_EQ(call(buf.data(), struct_size), want) << struct_size;
  return buf;
}

// A struct of an older header (smaller), of this one, and of a newer one
// (larger): the library writes none of the caller's bytes past struct_size,
// what it has up to there, and zeros beyond its own members.
template <class Result, class Call>
void check_sized(std::size_t min_size, int ok, Call call) {
  const std::size_t whole = sizeof(Result);
  // The answer at exactly this header's size is the reference for the other sizes. The 16 extra
  // bytes are there to catch a write past the end.
  const std::vector<unsigned char> full = sized(whole + 16, whole, ok, call);
  // Below min_size the call must refuse and leave the whole buffer at 0xEE; min_size - 1 cuts just
  // one byte from the smallest struct accepted.
  for (std::size_t s : {std::size_t{0}, std::size_t{1}, min_size - 1}) {
    const std::vector<unsigned char> refused =
        sized(whole + 16, s, ZANVER_INVALID, call);
    EXPECT_EQ(refused, std::vector<unsigned char>(whole + 16, 0xEE)) << s;
  }
  for (std::size_t s = min_size; s <= whole + 8; ++s) {
    const std::vector<unsigned char> got = sized(whole + 16, s, ok, call);
    for (std::size_t i = 0; i < whole + 16; ++i) {
      // If whole were 24, struct_size 20 would give bytes 0 to 19 as in full and 0xEE from 20 on;
      // struct_size 28 would give 0 to 23 as in full, zeros in 24 to 27 and 0xEE from 28 on.
      const unsigned char want = i >= s ? 0xEE : i < whole ? full[i] : 0;
      ASSERT_EQ(got[i], want) << "struct_size " << s << ", byte " << i;
    }
  }
}

TEST(StatusApi, SizedResultsKeepToTheCallersStruct) {
  const std::string text = "ab\xA4\x40";
  // The smallest detection accepted ends with the member implausible; members after it may be
  // missing from a caller's struct.
  constexpr std::size_t MIN_DETECTION =
      offsetof(zanver_detection, implausible) + sizeof(unsigned);
  zanver_detector* d = nullptr;
  ASSERT_EQ(zanver_detector_open(&d, ZANVER_PROGRAM_FLAGS), ZANVER_OK);
  zanver_detect_feed(d, text.data(), text.size());
  zanver_detect_finish(d);
  // Success is 1 here, not ZANVER_OK, which is why check_sized is told the value to expect. The
  // detector stays open because its one answer is read again for every size.
  check_sized<zanver_detection>(MIN_DETECTION, 1, [&](void* p, std::size_t s) {
    return zanver_detector_get(d, static_cast<zanver_detection*>(p), s);
  });
  check_sized<zanver_detection>(
      MIN_DETECTION, ZANVER_OK, [&](void* p, std::size_t s) {
        return zanver_detect_buffer(text.data(), text.size(),
                                    ZANVER_PROGRAM_FLAGS,
                                    static_cast<zanver_detection*>(p), s);
      });
  // The sized call and the 2.0 one agree.
  zanver_detection a{};
  zanver_detection b{};
  EXPECT_EQ(zanver_detector_result(d, &a), 1);
  EXPECT_EQ(zanver_detector_get(d, &b, sizeof b), 1);
  EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0);
  EXPECT_EQ(a.code, ZANVER_BIG5);
  // 'a' and 'b' take offsets 0 and 1, so the deciding lead byte 0xA4 is at 2.
  EXPECT_EQ(a.byte_offset, 2u);
  zanver_detector_close(d);

  zanver_converter* c = nullptr;
  ASSERT_EQ(zanver_converter_open(&c, ZANVER_BIG5_TO_SJIS, 0), ZANVER_OK);
  const unsigned char* p = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t left = text.size();
  unsigned char out[16];
  unsigned char* o = out;
  std::size_t room = sizeof out;
  ASSERT_EQ(zanver_convert(c, &p, &left, &o, &room), ZANVER_OK);
  // The minimum is the whole struct, so every shorter size tried is refused and only the larger
  // ones are compared byte by byte. The converter must still be open, as the counts are read from
  // it.
  check_sized<zanver_counts>(
      sizeof(zanver_counts), ZANVER_OK, [&](void* q, std::size_t s) {
        return zanver_converter_counts(c, static_cast<zanver_counts*>(q), s);
      });
  zanver_counts n{};
  ASSERT_EQ(zanver_get_counts(c, &n), ZANVER_OK);
  // The characters are 'a', 'b' and the pair A4 40, and only the pair is converted.
  EXPECT_EQ(n.characters, 3u);
  EXPECT_EQ(n.converted, 1u);
  zanver_converter_close(c);
}

// The screen call keeps a lead byte between calls in the caller's int:
// any other value there is refused with nothing written, not used to index
// the tables (int pending = 0 is the common mistake).
TEST(StatusApi, ScreenTextRefusesAStateThatIsNoLeadByte) {
  // 0x40 can be the second byte of a pair in both codes, so it completes whatever lead byte is
  // pending; 'A' then stands alone and nothing is left pending.
  const unsigned char in[] = {0x40, 'A'};
  for (int code : {ZANVER_SJIS, ZANVER_BIG5}) {
    for (int state = -300; state < 300; ++state) {
      // The lead bytes depend on the code: 0xA4 is one in Big5 but not in Shift JIS, 0x85 the
      // reverse. 0xEF falls in a gap between the Shift JIS ranges and is refused there. The value
      // -1 means that no lead byte is pending.
      const bool lead = code == ZANVER_BIG5
                            ? state >= 0xA1 && state <= 0xFE
                            : (state >= 0x81 && state <= 0x9F) ||
                                  (state >= 0xE0 && state <= 0xEE) ||
                                  (state >= 0xF0 && state <= 0xFC);
      const bool valid = state == -1 || lead;
      unsigned char out[ZANVER_SCREEN_ROOM(sizeof in)];
      std::memset(out, 0xEE, sizeof out);
      int pending = state;
      const std::size_t n =
          zanver_screen_text(code, &pending, in, sizeof in, out);
      ASSERT_EQ(n == static_cast<std::size_t>(-1), !valid) << code << state;
      if (!valid) {
        EXPECT_EQ(pending, state);
        EXPECT_EQ(out[0], 0xEE);
      } else {
        EXPECT_EQ(pending, -1);
      }
      // An accepted call has set pending to -1, so the state is put back. The state is checked
      // even when there is no input to convert.
      pending = state;
      EXPECT_EQ(zanver_screen_text(code, &pending, nullptr, 0, out) ==
                    static_cast<std::size_t>(-1),
                !valid);
    }
    // 0x100 + 0xA4 has a Big5 lead byte as its low eight bits, so a check made after narrowing to
    // a byte would let it through.
    for (int state : {INT_MIN, INT_MAX, 0x100 + 0xA4}) {
      int pending = state;
      unsigned char out[ZANVER_SCREEN_ROOM(1)];
      EXPECT_EQ(zanver_screen_text(code, &pending, in, 1, out),
                static_cast<std::size_t>(-1));
    }
  }
}

}  // namespace
