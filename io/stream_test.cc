#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "io/input_stream.h"
#include "io/kernel_switch.h"
#include "io/output_stream.h"
#include "tests/support/memory_run.h"
#include "tests/support/narrow_and_wide.h"

namespace {

using test_support::close_input;
using test_support::close_output;
using test_support::hex;
using test_support::narrow_or_wide;

// The stream reads bytes in place: they must outlive it.
InputStream* open_input(const std::string& bytes) {
  return test_support::memory_input(bytes);
}

// Reads up to END_OF_INPUT; the bytes delivered.
std::string drain(InputStream* in) {
  std::string got;
  for (int c = read_byte(in); c != END_OF_INPUT; c = read_byte(in)) {
    got.push_back(static_cast<char>(c));
  }
  return got;
}

// Reads n bytes (npos: up to END_OF_INPUT); what was read when it was all.
std::string read_some(InputStream* in, std::size_t n) {
  if (n == std::string::npos) return drain(in);
  for (std::size_t i = 0; i < n; ++i) read_byte(in);
  return std::string();
}

std::string read_all(const std::string& bytes) {
  InputStream* in = open_input(bytes);
  std::string got = drain(in);
  close_input(in);
  return got;
}

std::string write_all(const std::string& bytes) {
  std::string sink;
  OutputStream* out = output_open_memory(&sink);
  for (unsigned char b : bytes) write_byte(out, b);
  close_output(out);
  return sink;
}

TEST(InputStream, DropsEveryCrAndStopsAtEof) {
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
    allow_fastest_kernel(GetParam());
  }
  void TearDown() override { allow_fastest_kernel(true); }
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

INSTANTIATE_TEST_SUITE_P(InputStream, BothReadings, testing::Bool(),
                         narrow_or_wide);

TEST(InputStream, StaysEndedUntilRewound) {
  const std::string bytes =
      "A\x1A"
      "B";
  InputStream* in = open_input(bytes);
  EXPECT_EQ(read_byte(in), 'A');
  EXPECT_EQ(read_byte(in), END_OF_INPUT);
  EXPECT_EQ(read_byte(in), END_OF_INPUT);
  close_input(in);
}

TEST(InputStream, RewindDeliversTheSameBytesAgain) {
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
    InputStream* in = open_input(c.in);
    const std::string first = read_some(in, c.read_first);
    input_rewind(in);
    const std::string again = drain(in);
    EXPECT_EQ(hex(again), hex(read_all(c.in))) << "input: " << hex(c.in);
    if (c.read_first == std::string::npos) {
      EXPECT_EQ(hex(again), hex(first));
    }
    close_input(in);
  }
}

// The input is read in blocks of INPUT_BLOCK bytes; the rules must hold
// across and at the edges of blocks.
TEST(InputStream, RulesHoldAtBlockEdges) {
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

TEST(InputStream, RewindAfterSeveralBlocks) {
  const std::string in = std::string(INPUT_BLOCK + 7, 'a') + "\r\n" + "z\x1A" +
                         std::string(10, 'b');
  InputStream* s = open_input(in);
  const std::string first = drain(s);
  input_rewind(s);
  EXPECT_EQ(read_byte(s), 'a');
  const std::string rest = drain(s);
  EXPECT_EQ(first.size(), INPUT_BLOCK + 9);
  EXPECT_TRUE("a" + rest == first);
  close_input(s);
}

// A memory input that acts as a pipe, read into a buffer of buf_size bytes
// (a pipe the run reads has a buffer as large as the pipe's own).
InputStream* open_pipe(const std::string& bytes,
                       std::size_t buf_size = INPUT_BLOCK) {
  return input_open_memory_pipe(
      reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
      buf_size);
}

constexpr std::size_t PIPE_BUFFERS[] = {INPUT_BLOCK, 1 << 20};

// An input that cannot seek (a pipe) keeps what it delivers after
// input_keep_for_rewind: in memory, and beyond KEPT_IN_MEMORY bytes in a
// temporary file; after the rewind the same bytes come again, then the rest.
// What is kept is read INPUT_BLOCK at a time, however large the buffer, so
// that a part of KEPT_IN_MEMORY never goes to the file.
TEST(InputStream, PipeKeepsWhatItReadForTheRewind) {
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
      // Kept in memory, and in the temporary file too.
      {long_text, KEPT_IN_MEMORY / 2},
      {long_text, KEPT_IN_MEMORY + 1},
      {long_text, big},
      {long_text, std::string::npos},
  };
  for (const std::size_t buf_size : PIPE_BUFFERS) {
    for (const Case& c : cases) {
      InputStream* in = open_pipe(c.in, buf_size);
      input_keep_for_rewind(in, nullptr);
      const std::string first = read_some(in, c.read_first);
      if (c.read_first != std::string::npos &&
          c.read_first + INPUT_BLOCK <= KEPT_IN_MEMORY) {
        EXPECT_FALSE(input_keeps_in_a_file(in))
            << c.read_first << " read first, buffer of " << buf_size;
      }
      input_rewind(in);
      // A byte looked at and left, as the converters do.
      if (!c.in.empty()) peek_byte(in);
      const std::string again = drain(in);
      EXPECT_TRUE(again == read_all(c.in))
          << "input of " << c.in.size() << " bytes, " << c.read_first
          << " read first, buffer of " << buf_size << "; got " << again.size()
          << " bytes";
      EXPECT_EQ(input_status(in), IO_DONE);
      if (c.read_first == std::string::npos) {
        EXPECT_TRUE(again == first);
      }
      close_input(in);
    }
  }
}

// The first bytes as stored are the input's first INPUT_BLOCK, however
// large the buffer and whether or not the input can seek; the reads after
// deliver them, then the rest, each byte once.
TEST(InputStream, PeekedStartIsOneInputBlock) {
  std::string bytes;
  for (std::size_t i = 0; i < 3 * INPUT_BLOCK + 7; ++i) {
    bytes.push_back(static_cast<char>('a' + i % 23));
  }
  const unsigned char* data =
      reinterpret_cast<const unsigned char*>(bytes.data());
  for (const std::size_t buf_size : PIPE_BUFFERS) {
    for (const bool pipe : {false, true}) {
      InputStream* in =
          pipe ? open_pipe(bytes, buf_size)
               : input_open_memory_sized(data, bytes.size(), buf_size);
      std::size_t size = 0;
      const unsigned char* start = input_peek_stored_start(in, &size);
      EXPECT_EQ(size, INPUT_BLOCK) << "buffer of " << buf_size;
      EXPECT_TRUE(std::string(reinterpret_cast<const char*>(start), size) ==
                  bytes.substr(0, INPUT_BLOCK))
          << "buffer of " << buf_size;
      EXPECT_TRUE(drain(in) == bytes) << "buffer of " << buf_size;
      close_input(in);
    }
  }
}

// With a direct output, the bytes before the first one that the converters
// read differently (0x81..0xFF but 0xA0) are written there as the copy
// writes them and are not delivered again; from that byte on everything is
// kept and delivered after the rewind, then the rest.
TEST(InputStream, PipeWritesWhatNoConverterChangesAtOnce) {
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
    InputStream* in = open_pipe(c.in);
    std::string sink;
    OutputStream* direct = output_open_memory(&sink);
    input_keep_for_rewind(in, direct);
    const std::string first = drain(in);
    input_rewind(in);
    const std::string again = drain(in);
    close_output(direct);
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
    EXPECT_EQ(input_status(in), IO_DONE);
    close_input(in);
  }
}

// Without keep_input_for_rewind a pipe cannot be rewound: a read failure.
TEST(InputStream, PipeWithoutKeepingFailsToRewind) {
  const std::string bytes = "ABC";
  InputStream* in = open_pipe(bytes);
  EXPECT_EQ(read_byte(in), 'A');
  input_rewind(in);
  EXPECT_EQ(input_status(in), IO_FAILED);
  close_input(in);
}

TEST(OutputStream, LfBecomesCrLfAndNothingElseChanges) {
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

TEST(OutputStream, TheCopyWritesEachLfAsCrLf) {
  const std::string in("A\nB\r\n\x1A\x00\xFF\n", 9);
  const std::string text("A\r\nB\r\r\n\x1A\x00\xFF\r\n", 12);
  std::string sink;
  OutputStream* out = output_open_memory(&sink);
  // Past the buffer's size, so that it passes on whole groups.
  std::string want;
  for (int i = 0; i < 1000; ++i) {
    write_copied(out, reinterpret_cast<const unsigned char*>(in.data()),
                 in.size());
    want += text;
  }
  close_output(out);
  EXPECT_EQ(hex(sink), hex(want));
}

TEST(OutputStream, WriteTextFollowsTheSameRule) {
  std::string sink;
  OutputStream* out = output_open_memory(&sink);
  write_text(out, "can't open 'x'\n");
  write_text(out, "");
  close_output(out);
  EXPECT_EQ(sink, "can't open 'x'\r\n");
}

TEST(OutputStream, HoldsOneBufferAndPassesItOnWhenFull) {
  std::string sink;
  OutputStream* out = output_open_memory(&sink);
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
  close_output(out);
  EXPECT_EQ(sink, std::string(OUTPUT_BLOCK - 1, 'a') + "\r\n" +
                      std::string(OUTPUT_BLOCK - 1, 'b') + "c");
}

// The small buffers of the fuzz targets: 6 bytes held (two blocks of 3)
// are passed on when one more byte comes.
TEST(OutputStream, SmallBuffersPassOnWholeBlocks) {
  std::string sink;
  OutputStream* out = output_open_memory_sized(&sink, 3, 6, 2);
  const std::string text = "abcdefghijklmn";
  const std::size_t passed_after[] = {0, 0, 0, 0, 0, 0, 6, 6, 6, 6, 6, 6, 12};
  for (std::size_t i = 0; i < sizeof passed_after / sizeof *passed_after; ++i) {
    write_byte(out, static_cast<unsigned char>(text[i]));
    EXPECT_EQ(sink.size(), passed_after[i]) << "after byte " << i;
  }
  close_output(out);
  EXPECT_EQ(sink, text.substr(0, 13));
}

TEST(OutputStream, OutputOfManyBuffersArrivesWhole) {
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

#ifdef __linux__
namespace {

// A write that fails stops the output (/dev/full: Linux's): its status and the
// system's error number, nothing more written, no room for the converters, and
// bytes given after it dropped without running past the buffer.
TEST(OutputStream, AFailedWriteStopsTheStream) {
  OutputStream* out = nullptr;
  int error = 0;
  ASSERT_EQ(output_open_file("/dev/full", &out, &error), IO_DONE);
  for (std::size_t i = 0; i <= OUTPUT_GROUP; ++i) write_byte(out, 'a');
  EXPECT_EQ(output_status(out), IO_FAILED);
  EXPECT_EQ(output_error(out), ENOSPC);
  EXPECT_EQ(output_written(out), 0u);
  EXPECT_EQ(output_room(out), 0u);
  for (std::size_t i = 0; i < 3 * OUTPUT_GROUP; ++i) write_byte(out, '\n');
  const unsigned char text[] = "more\nlines\n";
  write_copied(out, text, sizeof text - 1);
  EXPECT_EQ(output_close(out, &error), IO_FAILED);
  EXPECT_EQ(error, ENOSPC);
}

}  // namespace
#endif
