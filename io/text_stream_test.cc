#include "io/text_stream.h"

#include <gtest/gtest.h>

#include <string>

#include "io/kernel_switch.h"
#include "tests/support/memory_run.h"
#include "tests/support/narrow_and_wide.h"

namespace {

using test_support::hex;
using test_support::narrow_or_wide;

// The stream reads bytes in place: they must outlive it.
TextStream* open_input(const std::string& bytes) {
  return test_support::memory_input(bytes);
}

// Reads up to END_OF_INPUT; the bytes delivered.
std::string drain(TextStream* in) {
  std::string got;
  for (int c = read_byte(in); c != END_OF_INPUT; c = read_byte(in)) {
    got.push_back(static_cast<char>(c));
  }
  return got;
}

// Reads n bytes (npos: up to END_OF_INPUT); what was read when it was all.
std::string read_some(TextStream* in, std::size_t n) {
  if (n == std::string::npos) return drain(in);
  for (std::size_t i = 0; i < n; ++i) read_byte(in);
  return std::string();
}

std::string read_all(const std::string& bytes) {
  TextStream* in = open_input(bytes);
  std::string got = drain(in);
  close_memory_stream(in);
  return got;
}

std::string write_all(const std::string& bytes) {
  std::string sink;
  TextStream* out = open_memory_output(&sink);
  for (unsigned char b : bytes) write_byte(out, b);
  close_memory_stream(out);
  return sink;
}

TEST(TextStreamRead, DropsEveryCrAndStopsAtEof) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"A\r\nB", "A\nB"},
      {"A\rB", "AB"},
      {"A\nB", "A\nB"},
      {"A\r\r\n", "A\n"},
      {"A\x1A"
       "B",
       "A"},
      {"\x1A"
       "AB",
       ""},
      {"", ""},
      {"\r\r\r", ""},
      {"\r\x1A"
       "A",
       ""},
      {"A\r\x1A\r\n", "A"},
      // A CR inside a double-byte character joins its two bytes.
      {"\xA4\r\x40", "\xA4\x40"},
      // Every other byte value passes, 0x00 and 0xFF included.
      {std::string("\x00\x7F\x80\xFF", 4), std::string("\x00\x7F\x80\xFF", 4)},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hex(read_all(c.in)), hex(c.want)) << "input: " << hex(c.in);
  }
}

// Both ways of applying the rules (64 bytes at a time with AVX-512, where
// the processor has it, and a run at a time), against the rules written
// out, with CRs and a 0x1A at every place of a few 64-byte pieces. The
// AVX-512 way is skipped, and says so, where the processor lacks it.
class BothReadings : public test_support::NarrowAndWide {
 protected:
  void SetUp() override {
    NarrowAndWide::SetUp();
    allow_wide_blocks(GetParam());
  }
  void TearDown() override { allow_wide_blocks(true); }
};

TEST_P(BothReadings, RulesHoldAtEveryPlaceOfA64BytePiece) {
  const bool wide = GetParam();
  const auto model = [](const std::string& in) {
    std::string out;
    for (char c : in) {
      if (c == '\x1A') break;
      if (c != '\r') out.push_back(c);
    }
    return out;
  };
  for (std::size_t length = 0; length <= 200; ++length) {
    std::string base(length, 'a');
    for (std::size_t i = 0; i < length; ++i) {
      base[i] = static_cast<char>('a' + i % 26);
    }
    std::string inputs[4] = {base, base, base, std::string(length, '\r')};
    for (std::size_t i = 1; i < length; i += 3) inputs[1][i] = '\r';
    for (std::size_t at = 0; at < length; ++at) {
      std::string cr = base;
      cr[at] = '\r';
      std::string eof = inputs[1];
      eof[at] = '\x1A';
      for (const std::string& in : {cr, eof}) {
        ASSERT_EQ(hex(read_all(in)), hex(model(in)))
            << "input " << hex(in) << (wide ? " wide" : "");
      }
    }
    for (const std::string& in : inputs) {
      ASSERT_EQ(hex(read_all(in)), hex(model(in)))
          << "input " << hex(in) << (wide ? " wide" : "");
    }
  }
}

INSTANTIATE_TEST_SUITE_P(TextStreamRead, BothReadings, testing::Bool(),
                         narrow_or_wide);

TEST(TextStreamRead, StaysEndedUntilRewound) {
  const std::string bytes =
      "A\x1A"
      "B";
  TextStream* in = open_input(bytes);
  EXPECT_EQ(read_byte(in), 'A');
  EXPECT_EQ(read_byte(in), END_OF_INPUT);
  EXPECT_EQ(read_byte(in), END_OF_INPUT);
  close_memory_stream(in);
}

TEST(TextStreamRead, RewindDeliversTheSameBytesAgain) {
  struct Case {
    std::string in;
    std::size_t read_first;  // bytes read before the rewind; npos: to the end
  } cases[] = {
      {"AB\r\nC\x1A"
       "DE",
       std::string::npos},
      {"AB\r\nC\x1A"
       "DE",
       2},
      {"\xA4\x40\xA4\xA4", std::string::npos},
      {"", std::string::npos},
  };
  for (const Case& c : cases) {
    TextStream* in = open_input(c.in);
    const std::string first = read_some(in, c.read_first);
    rewind_input(in);
    const std::string again = drain(in);
    EXPECT_EQ(hex(again), hex(read_all(c.in))) << "input: " << hex(c.in);
    if (c.read_first == std::string::npos) {
      EXPECT_EQ(hex(again), hex(first));
    }
    close_memory_stream(in);
  }
}

// The input is read in blocks of INPUT_BLOCK bytes; the rules must hold
// across and at the edges of blocks.
TEST(TextStreamRead, RulesHoldAtBlockEdges) {
  const std::size_t n = INPUT_BLOCK;
  struct Case {
    const char* what;
    std::string in, want;
  } cases[] = {
      {"CR as the last byte of a block, LF first of the next",
       std::string(n - 1, 'a') + "\r\nb", std::string(n - 1, 'a') + "\nb"},
      {"CR first byte of the second block", std::string(n, 'a') + "\rb",
       std::string(n, 'a') + "b"},
      {"0x1A as the last byte of a block",
       std::string(n - 1, 'a') + "\x1A"
                                 "b",
       std::string(n - 1, 'a')},
      {"0x1A as the first byte of the second block",
       std::string(n, 'a') + "\x1A"
                             "b",
       std::string(n, 'a')},
      {"a block of nothing but CRs", "x" + std::string(n, '\r') + "y", "xy"},
      {"0x1A in the third block",
       std::string(2 * n + 5, 'a') + "\x1A" + std::string(n, 'b'),
       std::string(2 * n + 5, 'a')},
      {"a lead byte at the end of a block, its trail after a CR",
       std::string(n - 1, 'a') + "\xA4\r\x40",
       std::string(n - 1, 'a') + "\xA4\x40"},
  };
  for (const Case& c : cases) {
    const std::string got = read_all(c.in);
    EXPECT_EQ(got.size(), c.want.size()) << c.what;
    EXPECT_TRUE(got == c.want) << c.what;
  }
}

TEST(TextStreamRead, RewindAfterSeveralBlocks) {
  const std::string in = std::string(INPUT_BLOCK + 7, 'a') + "\r\n" + "z\x1A" +
                         std::string(10, 'b');
  TextStream* s = open_input(in);
  const std::string first = drain(s);
  rewind_input(s);
  EXPECT_EQ(read_byte(s), 'a');
  const std::string rest = drain(s);
  EXPECT_EQ(first.size(), INPUT_BLOCK + 9);
  EXPECT_TRUE("a" + rest == first);
  close_memory_stream(s);
}

// An input that cannot seek (a pipe) keeps what it delivers after
// keep_input_for_rewind: in memory, and beyond KEPT_IN_MEMORY bytes in a
// temporary file; after the rewind the same bytes come again, then the rest.
TEST(TextStreamRead, PipeKeepsWhatItReadForTheRewind) {
  const std::size_t big = 3 * KEPT_IN_MEMORY + 5;
  const std::string long_text =
      std::string(big, 'a') + "\r\n\xA4\x40" + std::string(INPUT_BLOCK, 'z');
  struct Case {
    std::string in;
    std::size_t read_first;  // bytes read before the rewind; npos: all
  } cases[] = {
      {"AB\r\nC\x1A"
       "DE",
       std::string::npos},
      {"AB\r\nC\x1A"
       "DE",
       2},
      {"AB\r\nC", 0},
      {"", std::string::npos},
      {std::string(INPUT_BLOCK + 3, 'q') + "\x1A"
                                           "x",
       5},
      // Kept in memory and in the temporary file.
      {long_text, KEPT_IN_MEMORY + 1},
      {long_text, big},
      {long_text, std::string::npos},
  };
  for (const Case& c : cases) {
    TextStream* in = open_memory_pipe(
        reinterpret_cast<const unsigned char*>(c.in.data()), c.in.size());
    keep_input_for_rewind(in, nullptr);
    const std::string first = read_some(in, c.read_first);
    rewind_input(in);
    // A byte looked at and left, as the converters do.
    if (!c.in.empty()) peek_byte(in);
    const std::string again = drain(in);
    EXPECT_TRUE(again == read_all(c.in))
        << "input of " << c.in.size() << " bytes, " << c.read_first
        << " read first; got " << again.size() << " bytes";
    EXPECT_FALSE(in->read_failed);
    if (c.read_first == std::string::npos) {
      EXPECT_TRUE(again == first);
    }
    close_memory_stream(in);
  }
}

// With a direct output, the bytes before the first one that the converters
// read differently (0x81..0xFF but 0xA0) are written there as the copy
// writes them and are not delivered again; from that byte on everything is
// kept and delivered after the rewind, then the rest.
TEST(TextStreamRead, PipeWritesWhatNoConverterChangesAtOnce) {
  const std::string ascii(3 * KEPT_IN_MEMORY, 'a');
  struct Case {
    std::string in;
    std::size_t direct;  // bytes delivered that go to the direct output
  } cases[] = {
      {"AB\r\nC\x80\xA0"
       "D\x1A"
       "E",
       7},  // 'A' 'B' LF 'C' 0x80 0xA0 'D'
      {"AB\n\x81"
       "C\n",
       3},
      {"\xA4\x40"
       "AB",
       0},
      {ascii + "\n" + ascii, ascii.size() * 2 + 1},
      {ascii + "\xE0" + ascii, ascii.size()},
      {std::string(INPUT_BLOCK - 1, 'q') + "\xFF"
                                           "abc",
       INPUT_BLOCK - 1},
      {"", 0},
  };
  for (const Case& c : cases) {
    TextStream* in = open_memory_pipe(
        reinterpret_cast<const unsigned char*>(c.in.data()), c.in.size());
    std::string sink;
    TextStream* direct = open_memory_output(&sink);
    keep_input_for_rewind(in, direct);
    const std::string first = drain(in);
    rewind_input(in);
    const std::string again = drain(in);
    close_memory_stream(direct);
    const std::string delivered = read_all(c.in);
    EXPECT_TRUE(first == delivered);
    EXPECT_TRUE(again == delivered.substr(c.direct))
        << "input of " << c.in.size() << " bytes: " << again.size()
        << " delivered again";
    std::string copied;
    for (const char b : delivered.substr(0, c.direct)) {
      if (b == '\n') copied += '\r';
      copied += b;
    }
    EXPECT_TRUE(sink == copied);
    EXPECT_FALSE(in->read_failed);
    close_memory_stream(in);
  }
}

// Without keep_input_for_rewind a pipe cannot be rewound: a read failure.
TEST(TextStreamRead, PipeWithoutKeepingFailsToRewind) {
  const std::string bytes = "ABC";
  TextStream* in = open_memory_pipe(
      reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
  EXPECT_EQ(read_byte(in), 'A');
  rewind_input(in);
  EXPECT_TRUE(in->read_failed);
  close_memory_stream(in);
}

TEST(TextStreamWrite, LfBecomesCrLfAndNothingElseChanges) {
  struct Case {
    std::string in, want;
  } cases[] = {
      {"A\nB", "A\r\nB"},
      {"\n\n", "\r\n\r\n"},
      // CR and 0x1A given to write_byte are written unchanged.
      {"A\r\nB", "A\r\r\nB"},
      {"A\x1A"
       "B",
       "A\x1A"
       "B"},
      {std::string("\x00\xFF\x81\x40", 4), std::string("\x00\xFF\x81\x40", 4)},
      {"", ""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hex(write_all(c.in)), hex(c.want)) << "input: " << hex(c.in);
  }
}

TEST(TextStreamWrite, TheCopyWritesEachLfAsCrLf) {
  const std::string in("A\nB\r\n\x1A\x00\xFF\n", 9);
  const std::string text("A\r\nB\r\r\n\x1A\x00\xFF\r\n", 12);
  std::string sink;
  TextStream* out = open_memory_output(&sink);
  // Past the buffer's size, so that it passes on whole groups.
  std::string want;
  for (int i = 0; i < 1000; ++i) {
    write_copied(out, reinterpret_cast<const unsigned char*>(in.data()),
                 in.size());
    want += text;
  }
  close_memory_stream(out);
  EXPECT_EQ(hex(sink), hex(want));
}

TEST(TextStreamWrite, WriteTextFollowsTheSameRule) {
  std::string sink;
  TextStream* out = open_memory_output(&sink);
  write_text(out, "can't open 'x'\n");
  write_text(out, "");
  close_memory_stream(out);
  EXPECT_EQ(sink, "can't open 'x'\r\n");
}

TEST(TextStreamWrite, HoldsOneBufferAndPassesItOnWhenFull) {
  std::string sink;
  TextStream* out = open_memory_output(&sink);
  for (std::size_t i = 0; i < OUTPUT_BLOCK - 1; ++i) write_byte(out, 'a');
  EXPECT_EQ(sink.size(), 0u);
  // The CR of this LF fills the buffer, so the LF goes out with the next
  // buffer: a full buffer is passed on when one more byte arrives.
  write_byte(out, '\n');
  EXPECT_EQ(sink, std::string(OUTPUT_BLOCK - 1, 'a') + "\r");
  for (std::size_t i = 0; i < OUTPUT_BLOCK - 1; ++i) write_byte(out, 'b');
  EXPECT_EQ(sink.size(), OUTPUT_BLOCK);
  write_byte(out, 'c');
  EXPECT_EQ(sink.size(), 2 * OUTPUT_BLOCK);
  close_memory_stream(out);
  EXPECT_EQ(sink, std::string(OUTPUT_BLOCK - 1, 'a') + "\r\n" +
                      std::string(OUTPUT_BLOCK - 1, 'b') + "c");
}

// The small buffers of the fuzz targets: 6 bytes held (two blocks of 3)
// are passed on when one more byte comes.
TEST(TextStreamWrite, SmallBuffersPassOnWholeBlocks) {
  std::string sink;
  TextStream* out = open_memory_output_sized(&sink, 3, 6, 2);
  const std::string text = "abcdefghijklmn";
  const std::size_t passed_after[] = {0, 0, 0, 0, 0, 0, 6, 6, 6, 6, 6, 6, 12};
  for (std::size_t i = 0; i < sizeof passed_after / sizeof *passed_after; ++i) {
    write_byte(out, static_cast<unsigned char>(text[i]));
    EXPECT_EQ(sink.size(), passed_after[i]) << "after byte " << i;
  }
  close_memory_stream(out);
  EXPECT_EQ(sink, text.substr(0, 13));
}

TEST(TextStreamWrite, OutputOfManyBuffersArrivesWhole) {
  std::string in, want;
  for (int i = 0; i < 1000; ++i) {
    in += "line \xA4\x40\n";
    want += "line \xA4\x40\r\n";
  }
  const std::string got = write_all(in);
  EXPECT_EQ(got.size(), want.size());
  EXPECT_TRUE(got == want);
}

}  // namespace
