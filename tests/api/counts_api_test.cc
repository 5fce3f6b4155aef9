// The room a converter asks for (zanver_max_output) and its counts
// (zanver_get_counts): what it holds is counted, the bound saturates, and
// the counts say what was written, whichever loop wrote it.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "convert/zanver_internal.h"
#include "tests/support/hex.h"

namespace {

using test_support::hex;

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

std::string example(const char* name) {
  return read_file(std::string(ZANVER_SOURCE_DIR) + "/examples/" + name);
}

const unsigned char* bytes(const std::string& s) {
  return reinterpret_cast<const unsigned char*>(s.data());
}

// Converts in through c (not flushed unless flush), into a buffer with
// room to spare; the bytes written.
std::string convert_with(zanver_converter* c, const std::string& in,
                         bool flush) {
  std::string out(2 * in.size() + 16, '\0');
  const unsigned char* p = bytes(in);
  std::size_t left = in.size();
  unsigned char* o = reinterpret_cast<unsigned char*>(&out[0]);
  std::size_t room = out.size();
  EXPECT_GE(zanver_convert(c, &p, &left, &o, &room), 0);
  if (flush) {
    EXPECT_EQ(zanver_flush(c, &o, &room), ZANVER_OK);
  }
  out.resize(out.size() - room);
  return out;
}

// A held lead byte and an LF: three bytes for one, which the converter's
// per-byte bound does not allow for.
TEST(MaxOutput, CountsAHeldLeadByte) {
  zanver_converter* c = zanver_open(ZANVER_BIG5_TO_SJIS, ZANVER_DOS_TEXT);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(zanver_max_output(c, 1), 2u);
  EXPECT_EQ(hex(convert_with(c, "\xA4", false)), "");
  EXPECT_EQ(zanver_max_output(c, 1), 4u);  // 2 for each of the 2 bytes
  EXPECT_GE(zanver_max_output(c, 0), 1u);  // the flush writes the A4
  EXPECT_EQ(hex(convert_with(c, "\n", true)), "A4 0D 0A");
  zanver_close(c);
}

// Output that did not fit waits in the converter; it is counted too.
TEST(MaxOutput, CountsPendingOutput) {
  zanver_converter* c = zanver_open(ZANVER_BIG5_TO_SJIS, 0);
  ASSERT_NE(c, nullptr);
  const std::string in = "\xA4\x40";
  const unsigned char* p = bytes(in);
  std::size_t left = in.size();
  unsigned char out[1];
  unsigned char* o = out;
  std::size_t room = 1;
  EXPECT_EQ(zanver_convert(c, &p, &left, &o, &room), ZANVER_OUTPUT_FULL);
  EXPECT_GE(zanver_max_output(c, 0), 1u);
  zanver_close(c);
}

TEST(MaxOutput, SaturatesInsteadOfWrapping) {
  zanver_converter* c = zanver_open(ZANVER_SJIS_TO_BIG5, ZANVER_DOS_TEXT);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(zanver_max_output(c, SIZE_MAX), SIZE_MAX);
  EXPECT_EQ(zanver_max_output(c, SIZE_MAX / 2), SIZE_MAX - 1);
  EXPECT_EQ(zanver_max_output(c, SIZE_MAX / 2 + 1), SIZE_MAX);
  convert_with(c, "\x88", false);  // held
  EXPECT_EQ(zanver_max_output(c, SIZE_MAX / 2), SIZE_MAX);
  EXPECT_EQ(zanver_max_output(c, SIZE_MAX / 2 - 1), SIZE_MAX - 1);
  EXPECT_EQ(zanver_max_output(nullptr, 0), SIZE_MAX);
  zanver_close(c);
}

// Before every piece, a copy of the converter is given the piece and then
// flushed: it never writes more than the bound said.
TEST(MaxOutput, BoundsEveryPieceAndTheFlushAfterIt) {
  std::string in = example("sample-big5.txt") + example("sample-sjis.txt") +
                   "\xA4\n\x88\n\xB1\xDE\xB1\r\n\xA4";
  for (int k = 0; k < 64; ++k) in += static_cast<char>(0x80 + 2 * k);
  const int directions[] = {ZANVER_COPY, ZANVER_BIG5_TO_SJIS,
                            ZANVER_SJIS_TO_BIG5};
  for (const int direction : directions) {
    for (const unsigned flags : {0u, unsigned{ZANVER_DOS_TEXT}}) {
      for (const std::size_t piece : {1u, 2u, 3u, 17u, 200u}) {
        zanver_converter* c = zanver_open(direction, flags);
        ASSERT_NE(c, nullptr);
        for (std::size_t at = 0; at < in.size(); at += piece) {
          const std::string next = in.substr(at, piece);
          zanver_converter copy = *c;
          const std::size_t bound = zanver_max_output(c, next.size());
          EXPECT_LE(convert_with(&copy, next, true).size(), bound)
              << "direction " << direction << " flags " << flags << " at " << at
              << " pieces of " << piece;
          convert_with(c, next, false);
        }
        zanver_close(c);
      }
    }
  }
}

zanver_counts counts_of(int direction, unsigned flags, const std::string& in) {
  zanver_converter* c = zanver_open(direction, flags);
  EXPECT_NE(c, nullptr);
  convert_with(c, in, true);
  zanver_counts n{};
  EXPECT_EQ(zanver_get_counts(c, &n), ZANVER_OK);
  zanver_close(c);
  return n;
}

std::string counts_text(const zanver_counts& n) {
  return std::to_string(n.characters) + " characters, " +
         std::to_string(n.converted) + " converted, " +
         std::to_string(n.folded) + " folded, " + std::to_string(n.unmapped) +
         " unmapped, " + std::to_string(n.user_defined) + " user-defined, " +
         std::to_string(n.invalid) + " invalid, " + std::to_string(n.lone) +
         " lone";
}

struct CountCase {
  const char* what;
  int direction;
  unsigned flags;
  std::string in;
  zanver_counts want;
};

// {characters, converted, folded, unmapped, user_defined, invalid, lone}
const CountCase COUNT_CASES[] = {
    {"the same character",
     ZANVER_BIG5_TO_SJIS,
     0,
     "A\xA4\x40",
     {2, 1, 0, 0, 0, 0, 0}},
    {"U+8AAA folded to U+8AAC",
     ZANVER_BIG5_TO_SJIS,
     0,
     "\xBB\xA1",
     {1, 0, 1, 0, 0, 0, 0}},
    {"the marker", ZANVER_BIG5_TO_SJIS, 0, "\xA1\x5F", {1, 0, 0, 1, 0, 0, 0}},
    {"the full-width space for it",
     ZANVER_BIG5_TO_SJIS,
     ZANVER_FULLWIDTH_SPACE,
     "\xA1\x5F",
     {1, 0, 0, 1, 0, 0, 0}},
    {"a stand-in without -u",
     ZANVER_BIG5_TO_SJIS,
     0,
     "\xA7\x41\xA6\x6F",
     {2, 0, 2, 0, 0, 0, 0}},
    {"a user-defined code with -u",
     ZANVER_BIG5_TO_SJIS,
     ZANVER_USER_CHARS,
     "\xA7\x41\xA4\x4E",
     {2, 2, 0, 0, 2, 0, 0}},
    {"no user-defined code without -u",
     ZANVER_BIG5_TO_SJIS,
     0,
     "\xA4\x4E",
     {1, 0, 0, 1, 0, 0, 0}},
    {"an invalid pair and a lone lead byte",
     ZANVER_BIG5_TO_SJIS,
     ZANVER_DOS_TEXT,
     "\xA4\r\n\xA4",
     {2, 0, 0, 0, 0, 1, 1}},
    {"SJIS back to BIG5",
     ZANVER_SJIS_TO_BIG5,
     0,
     "\x88\xEA\x81\xB8\xEB\xA3",
     {3, 2, 0, 1, 0, 0, 0}},
    {"half-width katakana, one with its mark",
     ZANVER_SJIS_TO_BIG5,
     0,
     "\xB1\xB6\xDE",
     {2, 2, 0, 0, 0, 0, 0}},
    {"outside the user-defined area",
     ZANVER_SJIS_TO_BIG5,
     0,
     "\xEB\x40",
     {1, 0, 0, 1, 0, 0, 0}},
    // The IBM extension counts as its counterpart's cell: FA5C as ED40
    // (the same), FBFC as EEE0 (folded), FA40 as EEEF (none); the user
    // area and 0xFC4C on have no counterpart.
    {"Windows lead bytes",
     ZANVER_SJIS_TO_BIG5,
     0,
     "\xFA\x5C\xFB\xFC\xFA\x40\xF0\x40\xFC\x4C",
     {5, 1, 1, 3, 0, 0, 0}},
    {"a Windows lead byte without its trail, and alone",
     ZANVER_SJIS_TO_BIG5,
     ZANVER_DOS_TEXT,
     "\xFA\r\n\xFA",
     {2, 0, 0, 0, 0, 1, 1}},
    {"a copy",
     ZANVER_COPY,
     ZANVER_DOS_TEXT,
     "ab\r\n\xA4\x40\x1A"
     "cd",
     {5, 0, 0, 0, 0, 0, 0}},
};

TEST(Counts, SayWhatEachCharacterWasWrittenAs) {
  for (const CountCase& c : COUNT_CASES) {
    EXPECT_EQ(counts_text(counts_of(c.direction, c.flags, c.in)),
              counts_text(c.want))
        << c.what;
  }
}

// The counts go on over zanver_flush and start again at zanver_reset.
TEST(Counts, LastUntilReset) {
  zanver_converter* c = zanver_open(ZANVER_BIG5_TO_SJIS, 0);
  ASSERT_NE(c, nullptr);
  convert_with(c, "\xA4\x40", true);
  convert_with(c, "\xA4\x40", true);
  zanver_counts n{};
  EXPECT_EQ(zanver_get_counts(c, &n), ZANVER_OK);
  EXPECT_EQ(n.converted, 2u);
  zanver_reset(c);
  EXPECT_EQ(zanver_get_counts(c, &n), ZANVER_OK);
  EXPECT_EQ(n.characters, 0u);
  EXPECT_EQ(zanver_get_counts(c, nullptr), ZANVER_INVALID);
  EXPECT_EQ(zanver_get_counts(nullptr, &n), ZANVER_INVALID);
  zanver_close(c);
}

// A converter that keeps no counts writes the same bytes, and refuses to
// give counts.
TEST(Counts, NoneKeptWithNoCounts) {
  const std::string text = example("sample-big5.txt");
  for (int direction : {ZANVER_BIG5_TO_SJIS, ZANVER_SJIS_TO_BIG5}) {
    zanver_converter* counting = zanver_open(direction, ZANVER_DOS_TEXT);
    zanver_converter* quiet =
        zanver_open(direction, ZANVER_DOS_TEXT | ZANVER_NO_COUNTS);
    ASSERT_NE(counting, nullptr);
    ASSERT_NE(quiet, nullptr);
    EXPECT_EQ(convert_with(quiet, text, true),
              convert_with(counting, text, true));
    zanver_counts n{};
    EXPECT_EQ(zanver_get_counts(quiet, &n), ZANVER_INVALID);
    EXPECT_EQ(zanver_get_counts(counting, &n), ZANVER_OK);
    zanver_close(quiet);
    zanver_close(counting);
  }
}

// Non-overlapping "**" in s.
std::size_t markers(const std::string& s) {
  std::size_t n = 0;
  for (std::size_t at = s.find("**"); at != std::string::npos;
       at = s.find("**", at + 2)) {
    ++n;
  }
  return n;
}

// Real text, whole (the block loops) and through the unit callback (the
// character step): the "**" that the output has and the input had not are
// the unmapped characters, and the callback's units are the characters.
TEST(Counts, MatchTheMarkersWrittenInRealText) {
  struct Text {
    std::string path;
    int direction;
  };
  std::vector<Text> texts = {
      {std::string(ZANVER_SOURCE_DIR) + "/examples/sample-big5.txt",
       ZANVER_BIG5_TO_SJIS},
      {std::string(ZANVER_SOURCE_DIR) + "/examples/sample-sjis.txt",
       ZANVER_SJIS_TO_BIG5}};
  // Debian's vim-runtime, where it is installed.
  for (const char* version : {"vim90", "vim91", "vim82"}) {
    const std::string dir =
        std::string("/usr/share/vim/") + version + "/tutor/";
    if (!read_file(dir + "tutor.zh.big5").empty()) {
      texts.push_back({dir + "tutor.zh.big5", ZANVER_BIG5_TO_SJIS});
      texts.push_back({dir + "tutor.ja.sjis", ZANVER_SJIS_TO_BIG5});
    }
  }
  for (const Text& t : texts) {
    std::string in = read_file(t.path);
    ASSERT_FALSE(in.empty()) << t.path;
    while (in.size() < 300000) in += in;
    for (const unsigned flags :
         {unsigned{ZANVER_DOS_TEXT}, ZANVER_DOS_TEXT | ZANVER_USER_CHARS}) {
      for (const bool paged : {false, true}) {
        zanver_converter* c = zanver_open(t.direction, flags);
        ASSERT_NE(c, nullptr);
        long units = 0;
        if (paged) {
          zanver_set_unit_callback(
              c,
              [](void* n, int, int) {
                ++*static_cast<long*>(n);
                return 0;
              },
              &units);
        }
        const std::string out = convert_with(c, in, true);
        zanver_counts n{};
        ASSERT_EQ(zanver_get_counts(c, &n), ZANVER_OK);
        EXPECT_EQ(n.unmapped, markers(out) - markers(in))
            << t.path << " flags " << flags << (paged ? " paged" : "");
        if (paged) {
          EXPECT_EQ(n.characters, static_cast<unsigned long long>(units))
              << t.path;
        }
        EXPECT_GT(n.converted, 0u) << t.path;
        zanver_close(c);
      }
    }
  }
}

}  // namespace
