// The library's conversion calls (include/zanver.h): streaming in pieces
// and into small output buffers gives the one-shot result, the one-shot
// result with the MS-DOS rules is what the program writes, threads do not
// disturb each other, and the unit callback's contract.

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tests/support/hex.h"
#include "zanver_private.h"

namespace {

using test_support::hex;

const int DIRECTIONS[] = {ZANVER_COPY,         ZANVER_BIG5_TO_SJIS,
                          ZANVER_SJIS_TO_BIG5, ZANVER_BIG5_TO_UTF8,
                          ZANVER_SJIS_TO_UTF8, ZANVER_UTF8_TO_SJIS,
                          ZANVER_UTF8_TO_BIG5};
const unsigned FLAG_SETS[] = {
    0, ZANVER_DOS_TEXT, ZANVER_USER_CHARS | ZANVER_FULLWIDTH_SPACE,
    ZANVER_DOS_TEXT | ZANVER_USER_CHARS | ZANVER_FULLWIDTH_SPACE};

std::string read_file(const std::string& path) {
  std::ifstream f(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(f), {});
}

std::string example(const char* name) {
  const std::string text =
      read_file(std::string(ZANVER_SOURCE_DIR) + "/examples/" + name);
  EXPECT_FALSE(text.empty()) << name;
  return text;
}

// Random bytes, most of them lead and trail bytes of both codes, with CRs,
// LFs and (with eof) a few 0x1A among them.
std::string random_text(unsigned seed, std::size_t size, bool eof) {
  std::mt19937 gen(seed);
  static const unsigned char special[] = {0x0D, 0x0A, 0x0D, 0x0A, 0x1A};
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    const unsigned r = gen() % 16;
    unsigned char b;
    if (r < 2) {
      b = special[gen() % (eof ? 5 : 4)];
    } else if (r < 5) {
      b = static_cast<unsigned char>('a' + gen() % 26);
    } else {
      b = static_cast<unsigned char>(0x40 + gen() % 0xC0);
    }
    text.push_back(static_cast<char>(b));
  }
  return text;
}

std::string one_shot(int direction, unsigned flags, const std::string& in) {
  const std::size_t size =
      zanver_convert_buffer(direction, flags, in.data(), in.size(), nullptr, 0);
  std::string out(size, '\0');
  EXPECT_EQ(zanver_convert_buffer(direction, flags, in.data(), in.size(),
                                  &out[0], out.size()),
            size);
  return out;
}

// Calls step(out, room) until it gives something other than
// ZANVER_OUTPUT_FULL, out_room bytes of output at a time; returns that
// result.
template <class Step>
int drain(std::string* out, std::size_t out_room, Step step) {
  for (int calls = 0; calls < 1 << 24; ++calls) {
    std::string buf(out_room, '\0');
    unsigned char* o = reinterpret_cast<unsigned char*>(&buf[0]);
    std::size_t room = out_room;
    const int r = step(&o, &room);
    out->append(buf, 0, out_room - room);
    if (r != ZANVER_OUTPUT_FULL) return r;
  }
  ADD_FAILURE() << "no end";
  return ZANVER_INVALID;
}

// The input in pieces (first cut bytes, then pieces of piece bytes), out_room
// bytes of output at a time, through c; then flushed.
std::string stream_with(zanver_converter* c, const std::string& in,
                        std::size_t cut, std::size_t piece,
                        std::size_t out_room) {
  std::string out;
  std::size_t at = 0;
  while (at < in.size()) {
    const std::size_t size =
        std::min(in.size() - at, at == 0 && cut > 0 ? cut : piece);
    const unsigned char* p =
        reinterpret_cast<const unsigned char*>(in.data()) + at;
    std::size_t left = size;
    for (;;) {
      const int r = drain(&out, out_room, [&](unsigned char** o, size_t* room) {
        return zanver_convert(c, &p, &left, o, room);
      });
      if (r == ZANVER_STOPPED) continue;
      EXPECT_TRUE(r == ZANVER_OK || r == ZANVER_END) << r;
      EXPECT_EQ(left, 0u);
      break;
    }
    at += size;
  }
  while (drain(&out, out_room, [&](unsigned char** o, size_t* room) {
           return zanver_flush(c, o, room);
         }) == ZANVER_STOPPED) {
  }
  return out;
}

std::string stream(int direction, unsigned flags, const std::string& in,
                   std::size_t cut, std::size_t piece, std::size_t out_room) {
  zanver_converter* c = zanver_open(direction, flags);
  EXPECT_NE(c, nullptr);
  const std::string out = stream_with(c, in, cut, piece, out_room);
  zanver_close(c);
  return out;
}

std::vector<std::pair<std::string, std::string>> short_inputs() {
  return {{"random", random_text(1, 160, false)},
          {"random with 0x1A", random_text(2, 160, true)},
          {"lead bytes", std::string(40, '\xA4') + "\r\n" +
                             std::string(41, '\x88') + "\n\xEB"},
          {"BIG5 sample", example("sample-big5.txt")},
          {"SJIS sample", example("sample-sjis.txt")},
          // A byte-order mark, CJK, half-width kana with marks, a cut
          // sequence, a surrogate, a sequence cut by the end.
          {"UTF-8",
           "\xEF\xBB\xBF\xE4\xB8\xAD\xE6\x96\x87\r\n"
           "\xEF\xBD\xB6\xEF\xBE\x9E\xEF\xBD\xB6x\xE4\xB8"
           "A\xED\xA0\x80\xF0\x9F\x98\x80\xC3\xA9\xE4\xB8"}};
}

TEST(ConvertApi, EverySplitPointAndSmallOutputsGiveTheOneShotResult) {
  for (const auto& input : short_inputs()) {
    const std::string& in = input.second;
    for (const int direction : DIRECTIONS) {
      for (const unsigned flags : FLAG_SETS) {
        const std::string want = one_shot(direction, flags, in);
        for (const std::size_t room : {1u, 2u, 3u, 7u, 4096u}) {
          for (std::size_t cut = 0; cut <= in.size(); ++cut) {
            ASSERT_EQ(hex(stream(direction, flags, in, cut, in.size(), room)),
                      hex(want))
                << input.first << ", direction " << direction << ", flags "
                << flags << ", cut at " << cut << ", room " << room;
          }
          // Every piece of one byte.
          ASSERT_EQ(hex(stream(direction, flags, in, 0, 1, room)), hex(want))
              << input.first << ", byte by byte, room " << room;
        }
      }
    }
  }
}

// Long enough for the block loop: every split point with room to spare,
// and a few pieces into small buffers.
TEST(ConvertApi, LongTextInPiecesGivesTheOneShotResult) {
  std::string in;
  for (int k = 0; k < 12; ++k) {
    in += example("sample-big5.txt") + example("sample-sjis.txt") +
          random_text(10u + static_cast<unsigned>(k), 100, false) +
          one_shot(ZANVER_BIG5_TO_UTF8, 0, example("sample-big5.txt")) +
          one_shot(ZANVER_SJIS_TO_UTF8, 0, example("sample-sjis.txt"));
  }
  for (const int direction : DIRECTIONS) {
    for (const unsigned flags : FLAG_SETS) {
      const std::string want = one_shot(direction, flags, in);
      for (std::size_t cut = 0; cut <= in.size(); ++cut) {
        ASSERT_EQ(stream(direction, flags, in, cut, in.size(), 1 << 16), want)
            << "direction " << direction << ", flags " << flags << ", cut at "
            << cut;
      }
      for (const std::size_t room : {1u, 2u, 3u, 7u, 200u}) {
        for (const std::size_t piece : {1u, 5u, 63u, 64u, 129u, 1000u}) {
          ASSERT_EQ(stream(direction, flags, in, 0, piece, room), want)
              << "direction " << direction << ", flags " << flags
              << ", pieces of " << piece << ", room " << room;
        }
      }
    }
  }
}

TEST(ConvertApi, OneShotAsksForTheRoomItNeeds) {
  const std::string in = "\xA4\x40\n\xA4";  // 88 EA CR LF A4
  const std::size_t size = zanver_convert_buffer(
      ZANVER_BIG5_TO_SJIS, ZANVER_DOS_TEXT, in.data(), in.size(), nullptr, 0);
  EXPECT_EQ(size, 5u);
  EXPECT_LE(size, ZANVER_MAX_OUTPUT(in.size()));
  std::string out(8, 'x');
  // Too small: the size, and nothing written.
  EXPECT_EQ(zanver_convert_buffer(ZANVER_BIG5_TO_SJIS, ZANVER_DOS_TEXT,
                                  in.data(), in.size(), &out[0], 4),
            5u);
  EXPECT_EQ(out, "xxxxxxxx");
  EXPECT_EQ(zanver_convert_buffer(ZANVER_BIG5_TO_SJIS, ZANVER_DOS_TEXT,
                                  in.data(), in.size(), &out[0], 5),
            5u);
  EXPECT_EQ(hex(out.substr(0, 5)), "88 EA 0D 0A A4");
  EXPECT_EQ(
      zanver_convert_buffer(ZANVER_BIG5_TO_SJIS, 0, nullptr, 0, nullptr, 0),
      0u);
  const std::size_t invalid = static_cast<std::size_t>(-1);
  EXPECT_EQ(zanver_convert_buffer(8, 0, in.data(), in.size(), nullptr, 0),
            invalid);
  EXPECT_EQ(zanver_convert_buffer(ZANVER_COPY, 0x400, in.data(), in.size(),
                                  nullptr, 0),
            invalid);
  EXPECT_EQ(zanver_convert_buffer(ZANVER_COPY, 0, nullptr, 1, nullptr, 0),
            invalid);
}

TEST(ConvertApi, TheTextRulesOnlyWithTheirFlag) {
  struct Case {
    unsigned flags;
    std::string in;
    std::string want;
  } cases[] = {
      {0,
       "a\r\nb\x1A"
       "c\n",
       "a\r\nb\x1A"
       "c\n"},
      {ZANVER_DOS_TEXT,
       "a\r\nb\x1A"
       "c\n",
       "a\r\nb"},
      {ZANVER_DOS_TEXT, "a\rb\n", "ab\r\n"},
      // A CR inside a pair is dropped before the converter sees it.
      {ZANVER_DOS_TEXT, "\xA4\r\x40", "\x88\xEA"},
      {0, "\xA4\r\x40", "\xA4\r\x40"},
      // A lead byte cut off by the 0x1A is written alone.
      {ZANVER_DOS_TEXT, "\xA4\x1A\x40", "\xA4"},
      {ZANVER_DOS_TEXT, "\xA4\n", "\xA4\r\n"},
      {0, "\xA4\n", "\xA4\n"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(hex(one_shot(ZANVER_BIG5_TO_SJIS, c.flags, c.in)), hex(c.want))
        << "flags " << c.flags << ", input " << hex(c.in);
  }
  // The settings: -u and -s.
  EXPECT_EQ(hex(one_shot(ZANVER_BIG5_TO_SJIS, 0, "\xA4\x4E\xA1\x5F")),
            "2A 2A 2A 2A");
  EXPECT_EQ(hex(one_shot(ZANVER_BIG5_TO_SJIS,
                         ZANVER_USER_CHARS | ZANVER_FULLWIDTH_SPACE,
                         "\xA4\x4E\xA1\x5F")),
            "EC 45 81 40");
  EXPECT_EQ(hex(one_shot(ZANVER_SJIS_TO_BIG5, ZANVER_FULLWIDTH_SPACE,
                         "\x81\xB8\xEB\xA3")),
            "A1 40 A7 41");
}

TEST(ConvertApi, AfterTheEndOfTextTheInputIsTakenAndDropped) {
  zanver_converter* c = zanver_open(ZANVER_COPY, ZANVER_DOS_TEXT);
  ASSERT_NE(c, nullptr);
  const std::string in =
      "ab\x1A"
      "cd";
  const unsigned char* p = reinterpret_cast<const unsigned char*>(in.data());
  std::size_t left = in.size();
  unsigned char buf[16];
  unsigned char* o = buf;
  std::size_t room = sizeof buf;
  EXPECT_EQ(zanver_convert(c, &p, &left, &o, &room), ZANVER_END);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 16 - room), "ab");
  p = reinterpret_cast<const unsigned char*>(in.data());
  left = in.size();
  EXPECT_EQ(zanver_convert(c, &p, &left, &o, &room), ZANVER_END);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(room, 14u);
  // The flush puts the converter back to its start.
  EXPECT_EQ(zanver_flush(c, &o, &room), ZANVER_OK);
  p = reinterpret_cast<const unsigned char*>(in.data());
  left = in.size();
  EXPECT_EQ(zanver_convert(c, &p, &left, &o, &room), ZANVER_END);
  EXPECT_EQ(std::string(reinterpret_cast<char*>(buf), 16 - room), "abab");
  zanver_close(c);
}

TEST(ConvertApi, ResetDropsAHeldLeadByte) {
  zanver_converter* c = zanver_open(ZANVER_BIG5_TO_SJIS, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(stream_with(c, "\xA4", 0, 1, 8), "\xA4");  // flushed alone
  const unsigned char lead = 0xA4;
  const unsigned char* p = &lead;
  std::size_t left = 1;
  unsigned char buf[8];
  unsigned char* o = buf;
  std::size_t room = sizeof buf;
  EXPECT_EQ(zanver_convert(c, &p, &left, &o, &room), ZANVER_OK);
  EXPECT_EQ(left, 0u);
  EXPECT_EQ(room, 8u);  // held
  zanver_reset(c);
  EXPECT_EQ(hex(stream_with(c, "\x40", 0, 1, 8)), "40");
  zanver_close(c);
}

TEST(ConvertApi, BadArguments) {
  // Refused with EINVAL, as iconv_open refuses a code it does not know.
  for (const auto& bad :
       {std::pair<int, unsigned>{-1, 0u}, {8, 0u}, {ZANVER_COPY, 0x400u}}) {
    errno = 0;
    EXPECT_EQ(zanver_open(bad.first, bad.second), nullptr);
    EXPECT_EQ(errno, EINVAL);
  }
  unsigned char buf[4];
  unsigned char* o = buf;
  std::size_t room = sizeof buf;
  const unsigned char* p = buf;
  std::size_t left = 0;
  EXPECT_EQ(zanver_convert(nullptr, &p, &left, &o, &room), ZANVER_INVALID);
  EXPECT_EQ(zanver_flush(nullptr, &o, &room), ZANVER_INVALID);
  zanver_converter* c = zanver_open(ZANVER_COPY, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(zanver_convert(c, nullptr, &left, &o, &room), ZANVER_INVALID);
  p = nullptr;
  left = 1;
  EXPECT_EQ(zanver_convert(c, &p, &left, &o, &room), ZANVER_INVALID);
  left = 0;  // nothing at all is fine
  EXPECT_EQ(zanver_convert(c, &p, &left, &o, &room), ZANVER_OK);
  zanver_close(c);
  zanver_close(nullptr);
  zanver_reset(nullptr);
}

TEST(ConvertApi, Version) {
  EXPECT_EQ(zanver_version_number(), ZANVER_VERSION_NUMBER);
  char text[32];
  std::snprintf(text, sizeof text, "%d.%d.%d", ZANVER_VERSION_MAJOR,
                ZANVER_VERSION_MINOR, ZANVER_VERSION_PATCH);
  EXPECT_STREQ(zanver_version_string(), text);
}

TEST(ConvertApi, TwoThreadsAtOnceWriteTheSameBytes) {
  std::string in;
  while (in.size() < (1u << 20)) {
    in += example("sample-big5.txt") + random_text(7, 500, false);
  }
  const unsigned flags = ZANVER_DOS_TEXT | ZANVER_USER_CHARS;
  const std::string want_big5 = one_shot(ZANVER_BIG5_TO_SJIS, flags, in);
  const std::string want_sjis = one_shot(ZANVER_SJIS_TO_BIG5, flags, in);
  std::string got[4];
  std::vector<std::thread> threads;
  for (int k = 0; k < 4; ++k) {
    threads.emplace_back([&, k] {
      const int direction = k % 2 ? ZANVER_SJIS_TO_BIG5 : ZANVER_BIG5_TO_SJIS;
      // One-shot and streamed into small pieces, by turns.
      got[k] = k < 2 ? one_shot(direction, flags, in)
                     : stream(direction, flags, in, 0, 777, 1000);
    });
  }
  for (std::thread& t : threads) t.join();
  for (int k = 0; k < 4; ++k) {
    EXPECT_TRUE(got[k] == (k % 2 ? want_sjis : want_big5)) << "thread " << k;
  }
}

// The program writes what the one-shot call with the MS-DOS rules writes.
TEST(ConvertApi, OneShotWithDosTextIsWhatTheProgramWrites) {
#ifdef _WIN32
  GTEST_SKIP() << "runs the program through a POSIX shell";
#else
  const std::string dir = ::testing::TempDir();
  struct Run {
    const char* option;
    int direction;
    unsigned flags;
  } runs[] = {
      {"-j", ZANVER_BIG5_TO_SJIS, 0},
      {"-j -u -s", ZANVER_BIG5_TO_SJIS,
       ZANVER_USER_CHARS | ZANVER_FULLWIDTH_SPACE},
      {"-b", ZANVER_SJIS_TO_BIG5, 0},
      {"-b -s", ZANVER_SJIS_TO_BIG5, ZANVER_FULLWIDTH_SPACE},
      {"-aj", ZANVER_COPY, 0},  // SJIS or undecided text is copied
  };
  std::string long_text;
  for (unsigned k = 0; k < 200; ++k) long_text += random_text(k, 97, false);
  const std::pair<const char*, std::string> inputs[] = {
      {"sample-big5", example("sample-big5.txt")},
      {"sample-sjis", example("sample-sjis.txt")},
      {"random", long_text + random_text(99, 300, true)}};
  for (const auto& input : inputs) {
    const std::string in_path = dir + "zanver_api_" + input.first + ".in";
    std::ofstream(in_path, std::ios::binary) << input.second;
    for (const Run& run : runs) {
      // -aj copies SJIS text.
      if (run.direction == ZANVER_COPY &&
          std::string(input.first) != "sample-sjis") {
        continue;
      }
      const std::string out_path = dir + "zanver_api_" + input.first + ".out";
      std::remove(out_path.c_str());
      const std::string command = std::string("'") + ZANVER_PROGRAM + "' -y " +
                                  run.option + " '" + in_path + "' '" +
                                  out_path + "'";
      ASSERT_EQ(std::system(command.c_str()), 0) << command;
      EXPECT_TRUE(read_file(out_path) == one_shot(run.direction,
                                                  run.flags | ZANVER_DOS_TEXT,
                                                  input.second))
          << command;
    }
  }
#endif
}

// ---- The unit callback ------------------------------------------------

struct Unit {
  int first;
  int width;
  bool operator==(const Unit& o) const {
    return first == o.first && width == o.width;
  }
};

// Records every call; stops before every stop_every-th unit (0: never).
struct Recorder {
  std::vector<Unit> units;
  int stop_every = 0;
  int stops = 0;
};

int record(void* context, int first, int width) {
  Recorder* r = static_cast<Recorder*>(context);
  r->units.push_back({first, width});
  if (r->stop_every > 0 &&
      r->units.size() % static_cast<std::size_t>(r->stop_every) == 0) {
    ++r->stops;
    return 1;
  }
  return 0;
}

TEST(UnitCallback, OnceForEveryUnitWithItsWidth) {
  zanver_converter* c = zanver_open(ZANVER_BIG5_TO_SJIS, ZANVER_DOS_TEXT);
  ASSERT_NE(c, nullptr);
  Recorder r;
  zanver_set_unit_callback(c, record, &r);
  // A, a pair, a pair with an invalid trail (LF), a lone lead byte at the
  // end.
  EXPECT_EQ(hex(stream_with(c, "A\xA4\x40\xA4\r\n\xA4", 0, 1, 1)),
            "41 88 EA A4 0D 0A A4");
  const std::vector<Unit> want = {{'A', 1}, {0xA4, 2}, {0xA4, 2}, {0xA4, 1}};
  EXPECT_TRUE(r.units == want);
  zanver_close(c);

  // Half-width katakana, from SJIS to BIG5: ｶﾞ (one unit, the mark taken
  // along even when a piece ends between them), ﾜﾞ (two), ｱ at the end.
  c = zanver_open(ZANVER_SJIS_TO_BIG5, 0);
  ASSERT_NE(c, nullptr);
  Recorder kana;
  zanver_set_unit_callback(c, record, &kana);
  const std::string in = "\xB6\xDE\xDC\xDE\xB1";
  EXPECT_EQ(hex(stream_with(c, in, 1, 1, 1)),
            hex(one_shot(ZANVER_SJIS_TO_BIG5, 0, in)));
  const std::vector<Unit> kana_units = {
      {0xB6, 2}, {0xDC, 2}, {0xDE, 2}, {0xB1, 2}};
  EXPECT_TRUE(kana.units == kana_units);
  zanver_close(c);
}

// Stopping, in every place, changes neither the calls nor the output; a
// stopped unit is converted by the next call without another call back.
TEST(UnitCallback, StopsBeforeTheUnitAndGoesOnWithIt) {
  const std::string in = example("sample-big5.txt") + "\xA4";
  for (const int direction : DIRECTIONS) {
    const unsigned flags = ZANVER_DOS_TEXT;
    const std::string want = one_shot(direction, flags, in);
    zanver_converter* c = zanver_open(direction, flags);
    ASSERT_NE(c, nullptr);
    Recorder all;
    zanver_set_unit_callback(c, record, &all);
    EXPECT_EQ(stream_with(c, in, 0, in.size(), 4096), want);
    for (const int every : {1, 2, 7}) {
      for (const std::size_t room : {1u, 3u, 4096u}) {
        Recorder r;
        r.stop_every = every;
        zanver_set_unit_callback(c, record, &r);
        EXPECT_EQ(stream_with(c, in, 0, 5, room), want)
            << "every " << every << ", room " << room;
        EXPECT_TRUE(r.units == all.units);
        EXPECT_EQ(r.stops, static_cast<int>(all.units.size()) / every);
      }
    }
    zanver_close(c);
  }
}

// A pager: stops at the 23rd line end; everything before it is out when
// the call returns, and the line end is written by the next call.
TEST(UnitCallback, APagerStopsAtTheLineEnd) {
  struct Pager {
    int lines = 0;
  } pager;
  zanver_converter* c = zanver_open(ZANVER_COPY, ZANVER_DOS_TEXT);
  ASSERT_NE(c, nullptr);
  zanver_set_unit_callback(
      c,
      [](void* context, int first, int) {
        Pager* p = static_cast<Pager*>(context);
        return first == '\n' && ++p->lines % 23 == 0 ? 1 : 0;
      },
      &pager);
  std::string in;
  for (int k = 1; k <= 50; ++k) in += "line " + std::to_string(k) + "\r\n";
  const unsigned char* p = reinterpret_cast<const unsigned char*>(in.data());
  std::size_t left = in.size();
  std::string out(1000, '\0');
  unsigned char* o = reinterpret_cast<unsigned char*>(&out[0]);
  std::size_t room = out.size();
  std::vector<std::string> screens;
  unsigned char* from = o;
  int r;
  while ((r = zanver_convert(c, &p, &left, &o, &room)) == ZANVER_STOPPED) {
    screens.emplace_back(reinterpret_cast<char*>(from),
                         static_cast<std::size_t>(o - from));
    from = o;
  }
  EXPECT_EQ(r, ZANVER_OK);
  EXPECT_EQ(zanver_flush(c, &o, &room), ZANVER_OK);
  screens.emplace_back(reinterpret_cast<char*>(from),
                       static_cast<std::size_t>(o - from));
  ASSERT_EQ(screens.size(), 3u);
  EXPECT_EQ(screens[0].substr(screens[0].size() - 9), "\r\nline 23");
  EXPECT_EQ(screens[1].substr(0, 10), "\r\nline 24\r");
  EXPECT_EQ(screens[0] + screens[1] + screens[2], in);
  zanver_close(c);
}

// A lead byte held at the end of the input is a unit of its own, which the
// flush reports and may stop before.
TEST(UnitCallback, FlushCanStop) {
  zanver_converter* c = zanver_open(ZANVER_SJIS_TO_BIG5, 0);
  ASSERT_NE(c, nullptr);
  Recorder r;
  r.stop_every = 1;
  zanver_set_unit_callback(c, record, &r);
  const unsigned char lead = 0x88;
  const unsigned char* p = &lead;
  std::size_t left = 1;
  unsigned char buf[4];
  unsigned char* o = buf;
  std::size_t room = sizeof buf;
  EXPECT_EQ(zanver_convert(c, &p, &left, &o, &room), ZANVER_OK);
  EXPECT_TRUE(r.units.empty());
  EXPECT_EQ(zanver_flush(c, &o, &room), ZANVER_STOPPED);
  EXPECT_EQ(room, 4u);
  EXPECT_EQ(zanver_flush(c, &o, &room), ZANVER_OK);
  EXPECT_EQ(room, 3u);
  EXPECT_EQ(buf[0], 0x88);
  const std::vector<Unit> want = {{0x88, 1}};
  EXPECT_TRUE(r.units == want);
  zanver_close(c);
}

}  // namespace

// The screen call: a pair cut between two calls comes out whole, a lead
// byte left at the end is U+FFFD, and arguments out of range are refused.
TEST(ScreenApi, PairsAcrossCallsAndTheEnd) {
  const unsigned char sjis[] = {'A', 0x88, 0xEA, 0x86, 0xA2, 0x88};  // A一─
  unsigned char out[ZANVER_SCREEN_ROOM(sizeof sjis)];
  std::string got;
  int pending = -1;
  std::size_t from = 0;
  for (std::size_t cut : {std::size_t{2}, std::size_t{4}, sizeof sjis}) {
    const std::size_t n =
        zanver_screen_text(ZANVER_SJIS, &pending, sjis + from, cut - from, out);
    got.append(reinterpret_cast<const char*>(out), n);
    from = cut;
  }
  EXPECT_EQ(pending, 0x88);
  const std::size_t n =
      zanver_screen_text(ZANVER_SJIS, &pending, nullptr, 0, out);
  got.append(reinterpret_cast<const char*>(out), n);
  EXPECT_EQ(got, "A\xE4\xB8\x80\xE2\x94\x80\xEF\xBF\xBD");
  EXPECT_EQ(pending, -1);

  const std::size_t refused = static_cast<std::size_t>(-1);
  EXPECT_EQ(zanver_screen_text(ZANVER_NONE, &pending, sjis, 1, out), refused);
  EXPECT_EQ(zanver_screen_text(ZANVER_BIG5, nullptr, sjis, 1, out), refused);
  EXPECT_EQ(zanver_screen_text(ZANVER_BIG5, &pending, nullptr, 1, out),
            refused);
  EXPECT_EQ(zanver_screen_text(ZANVER_SCREEN_UTF8 + 1, &pending, sjis, 1, out),
            refused);
}

// UTF-8 through the screen call: a sequence cut between calls waits in
// *pending and comes out whole, one cut short by the end is U+FFFD; a
// state the call never leaves (a sequence that can't end well-formed) is
// refused.
TEST(ScreenApi, Utf8AcrossCallsAndTheEnd) {
  const unsigned char utf8[] = {0xE4, 0xB8, 0x80, 0xF0, 0x9F, 0x98};  // 一
  unsigned char out[ZANVER_SCREEN_ROOM(sizeof utf8)];
  std::string got;
  int pending = -1;
  for (std::size_t i = 0; i < sizeof utf8; ++i) {
    const std::size_t n =
        zanver_screen_text(ZANVER_SCREEN_UTF8, &pending, utf8 + i, 1, out);
    got.append(reinterpret_cast<const char*>(out), n);
  }
  EXPECT_EQ(pending, 0x989FF0);
  got.append(reinterpret_cast<const char*>(out),
             zanver_screen_text(ZANVER_SCREEN_UTF8, &pending, nullptr, 0, out));
  EXPECT_EQ(got, "\xE4\xB8\x80\xEF\xBF\xBD");
  EXPECT_EQ(pending, -1);

  for (int state : {0x80, 0x80E0, 0x80E4E4, 0x41A0E0}) {
    pending = state;
    EXPECT_EQ(zanver_screen_text(ZANVER_SCREEN_UTF8, &pending, utf8, 1, out),
              static_cast<std::size_t>(-1));
    EXPECT_EQ(pending, state);
  }
}
