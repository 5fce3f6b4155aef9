// The calls of version 3 that take over from the deprecated ones of
// version 2: the same bytes and answers, given as statuses whose "go on"
// values are never negative, and zanver_status_text for every status.

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstddef>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "zanver_private.h"

namespace {

using Bytes = std::vector<unsigned char>;

Bytes from(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes sample(const char* name) {
  std::ifstream f(std::string(ZANVER_SOURCE_DIR) + "/examples/" + name,
                  std::ios::binary);
  return Bytes(std::istreambuf_iterator<char>(f), {});
}

// Inputs that reach every answer: both codes, nothing decisive, UTF-8,
// UTF-16 by its mark and by its 0x00 bytes, CRs, a 0x1A, a lead byte at
// the end, and nothing at all.
std::vector<Bytes> inputs() {
  return {sample("sample-big5.txt"),
          sample("sample-sjis.txt"),
          {},
          from("plain ASCII\r\nline two\r\n"),
          from("caf\xC3\xA9 na\xC3\xAFve \xE4\xB8\xAD"),
          from(std::string("\xFF\xFE"
                           "a\0b\0\r\0\n\0",
                           10)),
          from(std::string("a\0b\0c\0d\0e\0f\0g\0h\0", 16)),
          from("a\r\n\xA4\x40\x1A\xA4\x40 after"),
          from("ends on a lead \xA4")};
}

// zanver_detector_feed over pieces of size step, as a caller of version 3
// runs it: feed until ZANVER_OK, then finish only when it did not answer.
zanver_detection feed_v3(const Bytes& in, std::size_t step, unsigned flags) {
  zanver_detector* d = nullptr;
  EXPECT_EQ(zanver_detector_open(&d, flags), ZANVER_OK);
  int r = ZANVER_NEED_INPUT;
  for (std::size_t at = 0; at < in.size() && r == ZANVER_NEED_INPUT;
       at += step) {
    const std::size_t n = std::min(step, in.size() - at);
    r = zanver_detector_feed(d, in.data() + at, n);
    EXPECT_TRUE(r == ZANVER_OK || r == ZANVER_NEED_INPUT) << r;
  }
  if (r == ZANVER_NEED_INPUT) {
    EXPECT_EQ(zanver_detector_finish(d), ZANVER_OK);
  }
  zanver_detection found;
  EXPECT_EQ(zanver_detector_get(d, &found, sizeof found), 1);
  zanver_detector_close(d);
  return found;
}

// The same with the calls of version 2, whose "need more" is -1.
zanver_detection feed_v2(const Bytes& in, std::size_t step, unsigned flags) {
  zanver_detector* d = zanver_detector_new(flags);
  int code = ZANVER_DETECT_NEED_MORE;
  for (std::size_t at = 0; at < in.size() && code == ZANVER_DETECT_NEED_MORE;
       at += step) {
    code =
        zanver_detect_feed(d, in.data() + at, std::min(step, in.size() - at));
  }
  if (code == ZANVER_DETECT_NEED_MORE) code = zanver_detect_finish(d);
  zanver_detection found;
  zanver_detector_result(d, &found);
  EXPECT_EQ(code, int{found.code});
  zanver_detector_free(d);
  return found;
}

TEST(SuccessorApi, DetectorFeedAnswersAsTheOldFeedDid) {
  for (unsigned flags : {0u, ZANVER_PROGRAM_FLAGS, ZANVER_DETECT_UTF16}) {
    for (const Bytes& in : inputs()) {
      for (std::size_t step :
           {std::size_t{1}, std::size_t{7}, std::size_t{1} << 20}) {
        const zanver_detection a = feed_v3(in, step, flags);
        const zanver_detection b = feed_v2(in, step, flags);
        EXPECT_EQ(std::memcmp(&a, &b, sizeof a), 0)
            << "flags " << flags << ", step " << step << ", size " << in.size();
      }
    }
  }
}

// "No answer yet" is ZANVER_NEED_INPUT (positive): a caller that stops at
// any negative value reads it as going on, and a null detector as the
// failure it is. Once answered, the feed takes nothing.
TEST(SuccessorApi, DetectorFeedStatuses) {
  zanver_detector* d = nullptr;
  ASSERT_EQ(zanver_detector_open(&d, 0), ZANVER_OK);
  const unsigned char ascii[] = {'a', 'b'};
  const unsigned char big5[] = {0xA4, 0x40, 'c'};
  EXPECT_GT(ZANVER_NEED_INPUT, 0);
  EXPECT_EQ(zanver_detector_feed(d, ascii, sizeof ascii), ZANVER_NEED_INPUT);
  EXPECT_EQ(zanver_detector_feed(d, nullptr, 0), ZANVER_NEED_INPUT);
  EXPECT_EQ(zanver_detector_feed(d, nullptr, 1), ZANVER_INVALID);
  EXPECT_EQ(zanver_detector_taken(d), 2u);
  EXPECT_EQ(zanver_detector_feed(d, big5, sizeof big5), ZANVER_OK);
  const unsigned long long taken = zanver_detector_taken(d);
  EXPECT_EQ(taken, 3u);  // up to the deciding byte, not past it
  EXPECT_EQ(zanver_detector_feed(d, ascii, sizeof ascii), ZANVER_OK);
  EXPECT_EQ(zanver_detector_taken(d), taken);
  EXPECT_EQ(zanver_detector_finish(d), ZANVER_OK);
  zanver_detection r;
  EXPECT_EQ(zanver_detector_get(d, &r, sizeof r), 1);
  EXPECT_EQ(r.code, ZANVER_BIG5);
  EXPECT_EQ(r.byte_offset, 2u);
  zanver_detector_close(d);

  EXPECT_EQ(zanver_detector_feed(nullptr, ascii, sizeof ascii), ZANVER_INVALID);
  EXPECT_EQ(zanver_detector_finish(nullptr), ZANVER_INVALID);
  // Version 2's answers for the same, kept.
  EXPECT_EQ(zanver_detect_feed(nullptr, ascii, sizeof ascii), ZANVER_NONE);
  EXPECT_EQ(zanver_detect_finish(nullptr), ZANVER_NONE);
}

TEST(SuccessorApi, ReadingRulesAsTheOldCallApplies) {
  for (unsigned flags : {0u, ZANVER_NO_WIDE}) {
    for (const Bytes& in : inputs()) {
      Bytes a = in;
      Bytes b = in;
      std::size_t size = a.size();
      const int r = zanver_reading_rules(a.data(), &size, flags);
      int ended = 0;
      const std::size_t kept =
          zanver_apply_reading_rules(b.data(), b.size(), &ended, flags);
      EXPECT_EQ(size, kept);
      EXPECT_EQ(r, ended != 0 ? ZANVER_END : ZANVER_OK);
      EXPECT_EQ(a, b);
    }
  }
  unsigned char text[] = {'a', '\r', 'b'};
  std::size_t size = sizeof text;
  EXPECT_EQ(zanver_reading_rules(text, nullptr, 0), ZANVER_INVALID);
  EXPECT_EQ(zanver_reading_rules(nullptr, &size, 0), ZANVER_INVALID);
  EXPECT_EQ(zanver_reading_rules(text, &size, 0x400u), ZANVER_INVALID);
  EXPECT_EQ(size, sizeof text);
  EXPECT_EQ(text[1], '\r');
  size = 0;
  EXPECT_EQ(zanver_reading_rules(nullptr, &size, 0), ZANVER_OK);
}

TEST(SuccessorApi, ConvertWholeWritesWhatTheOldCallWrites) {
  const unsigned all_options = ZANVER_USER_CHARS | ZANVER_FULLWIDTH_SPACE;
  for (int direction = ZANVER_COPY; direction <= ZANVER_COPY_AS_STORED;
       ++direction) {
    for (unsigned flags : {0u, ZANVER_DOS_TEXT, ZANVER_DOS_TEXT | all_options,
                           ZANVER_CRLF_OUTPUT}) {
      for (const Bytes& in : inputs()) {
        const std::size_t want = zanver_convert_buffer(
            direction, flags, in.data(), in.size(), nullptr, 0);
        Bytes old_out(want + 1);
        zanver_convert_buffer(direction, flags, in.data(), in.size(),
                              old_out.data(), old_out.size());
        old_out.resize(want);
        const zanver_direction d = static_cast<zanver_direction>(direction);
        // Asked for the size, then given just that, then ample room.
        std::size_t size = 0;
        EXPECT_EQ(zanver_convert_whole(d, flags, in.data(), in.size(), nullptr,
                                       &size),
                  want == 0 ? ZANVER_OK : ZANVER_OUTPUT_FULL);
        EXPECT_EQ(size, want);
        const bool ended = (flags & ZANVER_DOS_TEXT) != 0 &&
                           direction != ZANVER_COPY_AS_STORED &&
                           std::find(in.begin(), in.end(), 0x1A) != in.end();
        const int done = ended ? ZANVER_END : ZANVER_OK;
        for (std::size_t room : {want, ZANVER_MAX_OUTPUT(in.size())}) {
          Bytes out(room + 1, 0xEE);
          size = room;
          if (want > 0) {
            EXPECT_EQ(zanver_convert_whole(d, flags, in.data(), in.size(),
                                           out.data(), &size),
                      done);
            EXPECT_EQ(size, want);
            EXPECT_EQ(Bytes(out.begin(), out.begin() + want), old_out);
            EXPECT_EQ(out[room], 0xEE);
          }
        }
        if (want > 0) {
          // One byte short: nothing written, the size needed given.
          Bytes out(want, 0xEE);
          size = want - 1;
          EXPECT_EQ(zanver_convert_whole(d, flags, in.data(), in.size(),
                                         out.data(), &size),
                    ZANVER_OUTPUT_FULL);
          EXPECT_EQ(size, want);
          EXPECT_EQ(out, Bytes(want, 0xEE));
        }
      }
    }
  }
}

TEST(SuccessorApi, ConvertWholeRefusesBadArguments) {
  const unsigned char in[] = {'a'};
  unsigned char out[4];
  std::size_t size = sizeof out;
  EXPECT_EQ(zanver_convert_whole(ZANVER_COPY, 0, in, 1, out, nullptr),
            ZANVER_INVALID);
  EXPECT_EQ(zanver_convert_whole(ZANVER_COPY, 0, nullptr, 1, out, &size),
            ZANVER_INVALID);
  EXPECT_EQ(zanver_convert_whole(ZANVER_COPY, 0, in, 1, nullptr, &size),
            ZANVER_INVALID);
  EXPECT_EQ(zanver_convert_whole(ZANVER_COPY, 0x400u, in, 1, out, &size),
            ZANVER_INVALID);
  for (int d : {-1, 8, INT_MAX}) {
    EXPECT_EQ(zanver_convert_whole(static_cast<zanver_direction>(d), 0, in, 1,
                                   out, &size),
              ZANVER_INVALID)
        << d;
  }
  EXPECT_EQ(zanver_convert_whole(ZANVER_COPY, 0, in,
                                 (static_cast<std::size_t>(-1) - 2) / 2 + 1,
                                 out, &size),
            ZANVER_INVALID);
  // Into UTF-8 a byte can be 3: the limit is a third.
  EXPECT_EQ(zanver_convert_whole(ZANVER_BIG5_TO_UTF8, 0, in,
                                 (static_cast<std::size_t>(-1) - 2) / 3 + 1,
                                 out, &size),
            ZANVER_INVALID);
  EXPECT_EQ(size, sizeof out);
}

TEST(SuccessorApi, EveryStatusHasItsText) {
  const struct {
    int status;
    const char* text;
  } cases[] = {
      {ZANVER_OK, "ok"},
      {ZANVER_OUTPUT_FULL, "output full"},
      {ZANVER_END, "input ended at 0x1A"},
      {ZANVER_STOPPED, "stopped by the unit callback"},
      {ZANVER_NEED_INPUT, "more input needed"},
      {ZANVER_INVALID, "invalid argument"},
      {ZANVER_NO_MEMORY, "out of memory"},
      {5, "unknown status"},
      {-3, "unknown status"},
      {1 << 30, "unknown status"},
  };
  for (const auto& k : cases) {
    EXPECT_STREQ(zanver_status_text(k.status), k.text) << k.status;
  }
}

}  // namespace
