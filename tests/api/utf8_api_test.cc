// The UTF-8 directions through the C interface: every cell of both codes
// into UTF-8 and back, what the target lacks as the other code's
// converter writes it, ill-formed UTF-8 in every place of a block and of
// a split between calls, the byte-order mark, and the counts.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "tables/unicode_tables.h"
#include "tests/support/hex.h"
#include "tests/support/utf8_text.h"
#include "zanver_private.h"

namespace {

using test_support::hex;

std::string one_shot(int direction, unsigned flags, const std::string& in) {
  const std::size_t size =
      zanver_convert_buffer(direction, flags, in.data(), in.size(), nullptr, 0);
  EXPECT_NE(size, static_cast<std::size_t>(-1));
  std::string out(size, '\0');
  zanver_convert_buffer(direction, flags, in.data(), in.size(), &out[0],
                        out.size());
  return out;
}

// in through one converter, given in the pieces that cuts start (sorted),
// with room enough; flushed. *n gets the counts.
std::string in_pieces(int direction, unsigned flags, const std::string& in,
                      const std::vector<std::size_t>& cuts,
                      zanver_counts* n = nullptr) {
  zanver_converter* c = zanver_open(direction, flags);
  EXPECT_NE(c, nullptr);
  std::string out;
  std::size_t at = 0;
  std::vector<std::size_t> ends = cuts;
  ends.push_back(in.size());
  for (const std::size_t to : ends) {
    const unsigned char* p =
        reinterpret_cast<const unsigned char*>(in.data()) + at;
    std::size_t left = to - at;
    std::string buf(zanver_max_output(c, left), '\0');
    unsigned char* o = reinterpret_cast<unsigned char*>(&buf[0]);
    std::size_t room = buf.size();
    EXPECT_GE(zanver_convert(c, &p, &left, &o, &room), 0);
    EXPECT_EQ(left, 0u);
    out.append(buf, 0, buf.size() - room);
    at = to;
  }
  std::string buf(zanver_max_output(c, 0), '\0');
  unsigned char* o = reinterpret_cast<unsigned char*>(&buf[0]);
  std::size_t room = buf.size();
  EXPECT_EQ(zanver_flush(c, &o, &room), ZANVER_OK);
  out.append(buf, 0, buf.size() - room);
  if (n != nullptr) {
    EXPECT_EQ(zanver_get_counts(c, n), ZANVER_OK);
  }
  zanver_close(c);
  return out;
}

zanver_counts counts_of(int direction, unsigned flags, const std::string& in) {
  zanver_counts n{};
  in_pieces(direction, flags, in, {}, &n);
  return n;
}

using test_support::utf8;

std::string pair(unsigned lead, unsigned trail) {
  return std::string{static_cast<char>(lead), static_cast<char>(trail)};
}

std::string cell(zanver::CodeCell c) {
  return zanver::is_single_byte_cell(c)
             ? std::string(1, static_cast<char>(c.first))
             : pair(c.first, c.second);
}

template <class F>
void for_each_big5(F f) {
  for (unsigned lead = 0xA1; lead <= 0xFE; ++lead) {
    for (unsigned t = 0x40; t <= 0xFE; ++t) {
      if (t <= 0x7E || t >= 0xA1) f(lead, t);
    }
  }
}

template <class F>
void for_each_sjis(F f) {
  for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
    if ((lead > 0x9F && lead < 0xE0) || lead == 0xEF) continue;
    for (unsigned t = 0x40; t <= 0xFC; ++t) {
      if (t != 0x7F) f(lead, t);
    }
  }
}

// What the screen shows for bytes of code (ZANVER_BIG5, ZANVER_SJIS): the
// program's other reading of the same tables.
std::string screen(int code, const std::string& in) {
  std::string out(ZANVER_SCREEN_ROOM(in.size()) + 4, '\0');
  int pending = -1;
  std::size_t n =
      zanver_screen_text(code, &pending, in.data(), in.size(), &out[0]);
  n += zanver_screen_text(code, &pending, nullptr, 0, &out[n]);
  out.resize(n);
  return out;
}

// Into UTF-8, any bytes come out as the screen shows them: pairs,
// invalid trail bytes, single bytes and a lead byte at the end (Shift-JIS
// with -u, which the screen always has for the user-defined codes).
TEST(Utf8Out, WritesWhatTheScreenShows) {
  std::string every_big5, every_sjis;
  for_each_big5([&](unsigned l, unsigned t) { every_big5 += pair(l, t); });
  for_each_sjis([&](unsigned l, unsigned t) { every_sjis += pair(l, t); });
  std::mt19937 gen(7);
  for (int k = 0; k < 20; ++k) {
    std::string noise;
    for (int i = 0; i < 3000; ++i) noise += static_cast<char>(gen());
    every_big5 += noise;
    every_sjis += noise;
  }
  EXPECT_EQ(one_shot(ZANVER_BIG5_TO_UTF8, 0, every_big5),
            screen(ZANVER_BIG5, every_big5));
  EXPECT_EQ(one_shot(ZANVER_SJIS_TO_UTF8, ZANVER_USER_CHARS, every_sjis),
            screen(ZANVER_SJIS, every_sjis));
}

// Every cell with a character comes back through the other direction as
// the cell chosen for it (itself, but where several cells read as one
// character), counted as converted; every other one is U+FFFD, or U+3000
// with -s, counted as without a counterpart.
TEST(Utf8Out, EveryCellAndBack) {
  struct Side {
    int code, to_utf8, from_utf8;
    unsigned flags;
  };
  for (const Side& side :
       {Side{ZANVER_BIG5, ZANVER_BIG5_TO_UTF8, ZANVER_UTF8_TO_BIG5, 0},
        Side{ZANVER_SJIS, ZANVER_SJIS_TO_UTF8, ZANVER_UTF8_TO_SJIS, 0},
        Side{ZANVER_SJIS, ZANVER_SJIS_TO_UTF8, ZANVER_UTF8_TO_SJIS,
             ZANVER_USER_CHARS}}) {
    const bool user = (side.flags & ZANVER_USER_CHARS) != 0;
    int back_same = 0, back_chosen = 0, none = 0;
    auto check = [&](unsigned l, unsigned t) {
      const std::string code = pair(l, t);
      const char32_t r = side.code == ZANVER_BIG5
                             ? zanver::big5_reading(l, t)
                             : zanver::sjis_reading(l, t, user);
      const std::string read = one_shot(side.to_utf8, side.flags, code);
      const zanver_counts n = counts_of(side.to_utf8, side.flags, code);
      if (r == 0) {
        ++none;
        ASSERT_EQ(read, utf8(0xFFFD)) << hex(code);
        ASSERT_EQ(
            one_shot(side.to_utf8, side.flags | ZANVER_FULLWIDTH_SPACE, code),
            utf8(0x3000))
            << hex(code);
        ASSERT_EQ(n.unmapped, 1u) << hex(code);
        return;
      }
      ASSERT_EQ(read, utf8(r)) << hex(code);
      ASSERT_EQ(n.converted, 1u) << hex(code);
      const bool user_code = zanver::is_sjis_user_code(l, t);
      ASSERT_EQ(n.user_defined, side.code == ZANVER_SJIS && user_code ? 1u : 0u)
          << hex(code);
      const zanver::CodeCell chosen =
          side.code == ZANVER_BIG5 ? zanver::big5_cell_for(r)
          : user_code              ? zanver::sjis_user_cell_for(r)
                                   : zanver::sjis_cell_for(r);
      const std::string back = one_shot(side.from_utf8, side.flags, read);
      if (back == code) {
        ++back_same;
      } else {
        ++back_chosen;
        ASSERT_EQ(back, cell(chosen)) << hex(code) << " -> " << hex(back);
      }
      ASSERT_EQ(counts_of(side.from_utf8, side.flags, read).converted, 1u)
          << hex(code);
    };
    if (side.code == ZANVER_BIG5) {
      for_each_big5(check);
    } else {
      for_each_sjis(check);
      for (unsigned k = 0xA1; k <= 0xDF; ++k) {  // half-width katakana
        const std::string kana(1, static_cast<char>(k));
        ASSERT_EQ(one_shot(side.from_utf8, side.flags,
                           one_shot(side.to_utf8, side.flags, kana)),
                  kana);
      }
    }
    // Most come back as they were; those that do not are the few that
    // share a character with a chosen cell.
    EXPECT_GT(back_same, 7000) << side.code;
    EXPECT_LT(back_chosen, side.code == ZANVER_BIG5 ? 40 : 450) << side.code;
    EXPECT_GT(none, 0);
  }
}

// A character the target lacks goes through the other code's cell and
// that code's converter, whatever it does there: folded, a stand-in,
// "**" or the full-width space, a user-defined code with -u.
TEST(Utf8In, WhatTheTargetLacksAsTheOtherCodesConverterWritesIt) {
  int through_big5 = 0, through_sjis = 0;
  for (const unsigned flags :
       {0u, unsigned{ZANVER_USER_CHARS}, unsigned{ZANVER_FULLWIDTH_SPACE},
        unsigned{ZANVER_USER_CHARS | ZANVER_FULLWIDTH_SPACE}}) {
    for_each_big5([&](unsigned l, unsigned t) {
      const char32_t r = zanver::big5_reading(l, t);
      const zanver::CodeCell own = zanver::sjis_cell_for(r);
      if (r < 0x80 || !zanver::is_no_cell(own)) return;
      if ((flags & ZANVER_USER_CHARS) != 0 &&
          !zanver::is_no_cell(zanver::sjis_user_cell_for(r))) {
        return;  // the user-defined code itself, held above
      }
      const zanver::CodeCell b = zanver::big5_cell_for(r);
      if (b.first != l || b.second != t) return;
      ++through_big5;
      ASSERT_EQ(hex(one_shot(ZANVER_UTF8_TO_SJIS, flags, utf8(r))),
                hex(one_shot(ZANVER_BIG5_TO_SJIS, flags, pair(l, t))))
          << hex(pair(l, t)) << " flags " << flags;
    });
    for_each_sjis([&](unsigned l, unsigned t) {
      const char32_t r = zanver::sjis_reading(l, t, false);
      if (r < 0x80 || !zanver::is_no_cell(zanver::big5_cell_for(r))) return;
      const zanver::CodeCell s = zanver::sjis_cell_for(r);
      if (s.first != l || s.second != t) return;
      ++through_sjis;
      ASSERT_EQ(hex(one_shot(ZANVER_UTF8_TO_BIG5, flags, utf8(r))),
                hex(one_shot(ZANVER_SJIS_TO_BIG5, flags, pair(l, t))))
          << hex(pair(l, t)) << " flags " << flags;
    });
  }
  EXPECT_GT(through_big5, 4000);
  EXPECT_GT(through_sjis, 1000);
  // Half-width katakana to BIG5: as from Shift-JIS, a kana and a mark
  // that make one character as one.
  std::string kana_sjis, kana_utf8;
  for (unsigned k = 0xA1; k <= 0xDF; ++k) {
    for (const unsigned next : {0x41u, 0xDEu, 0xDFu}) {
      kana_sjis += static_cast<char>(k);
      kana_sjis += static_cast<char>(next);
      kana_utf8 += utf8(0xFF61 + (k - 0xA1)) +
                   (next == 0x41 ? "A" : utf8(0xFF61 + (next - 0xA1)));
    }
  }
  EXPECT_EQ(hex(one_shot(ZANVER_UTF8_TO_BIG5, 0, kana_utf8)),
            hex(one_shot(ZANVER_SJIS_TO_BIG5, 0, kana_sjis)));
  // Neither code has it: the marker, or the target's full-width space.
  const std::string neither = utf8(0x1F600) + utf8(0x0E01);
  EXPECT_EQ(hex(one_shot(ZANVER_UTF8_TO_SJIS, 0, neither)), "2A 2A 2A 2A");
  EXPECT_EQ(hex(one_shot(ZANVER_UTF8_TO_SJIS, ZANVER_FULLWIDTH_SPACE, neither)),
            "81 40 81 40");
  EXPECT_EQ(hex(one_shot(ZANVER_UTF8_TO_BIG5, ZANVER_FULLWIDTH_SPACE, neither)),
            "A1 40 A1 40");
  EXPECT_EQ(counts_of(ZANVER_UTF8_TO_BIG5, 0, neither).unmapped, 2u);
}

struct IllFormed {
  const char* name;
  std::string bytes;
  int broken;  // "**" written for it
};

// Each maximal start of a sequence that could still be well-formed is one
// broken character (as Python's and the WHATWG decoders count U+FFFD).
const std::vector<IllFormed>& ill_formed() {
  static const std::vector<IllFormed> cases = {
      {"stray continuation byte", "\x80", 1},
      {"two stray continuation bytes", "\xBF\x80", 2},
      {"C0, C1: overlong two-byte forms", "\xC0\xAF\xC1\x81", 4},
      {"overlong three-byte form", "\xE0\x80\xAF", 3},
      // § U+00A7 (BIG5 0xA1B1, Shift-JIS 0x8198) in three bytes.
      {"overlong form of a character both codes have", "\xE0\x82\xA7", 3},
      {"overlong four-byte form", "\xF0\x80\x80\xAF", 4},
      {"surrogate", "\xED\xA0\x80", 3},
      {"low surrogate", "\xED\xBF\xBF", 3},
      {"beyond U+10FFFF", "\xF4\x90\x80\x80", 4},
      {"F5..FF", "\xF5\xF8\xFE\xFF", 4},
      {"cut two-byte sequence", "\xC3", 1},
      {"cut three-byte sequence", "\xE4\xB8", 1},
      {"cut four-byte sequence", "\xF0\x9F\x98", 1},
      {"cut, then a new sequence", "\xE4\xE4\xB8\xAD", 1},  // then 中
  };
  return cases;
}

TEST(Utf8In, IllFormedSequencesAreBrokenCharacters) {
  for (const IllFormed& c : ill_formed()) {
    for (const int direction : {ZANVER_UTF8_TO_SJIS, ZANVER_UTF8_TO_BIG5}) {
      for (const unsigned flags : {0u, unsigned{ZANVER_FULLWIDTH_SPACE}}) {
        // After it an ASCII letter: a cut sequence is invalid; at the end
        // of the input, lone.
        const std::string in = c.bytes + "A";
        std::string want;
        for (int i = 0; i < c.broken; ++i) want += "**";
        if (c.bytes == "\xE4\xE4\xB8\xAD") {
          want += direction == ZANVER_UTF8_TO_BIG5 ? "\xA4\xA4" : "\x92\x86";
        }
        EXPECT_EQ(hex(one_shot(direction, flags, in)), hex(want + "A"))
            << c.name;
        const zanver_counts n = counts_of(direction, flags, in);
        EXPECT_EQ(n.invalid, static_cast<unsigned>(c.broken)) << c.name;
        EXPECT_EQ(n.unmapped, 0u) << c.name;
        const zanver_counts at_end = counts_of(direction, flags, c.bytes);
        EXPECT_EQ(at_end.invalid + at_end.lone, static_cast<unsigned>(c.broken))
            << c.name;
      }
    }
  }
  EXPECT_EQ(counts_of(ZANVER_UTF8_TO_SJIS, 0, "\xE4\xB8").lone, 1u);
}

// Each ill-formed case at every place of the first blocks of a text long
// enough for the run loop, and the same text split between two calls at
// every place: the same bytes as the case alone between its neighbours.
TEST(Utf8In, IllFormedAtEveryPlaceAndEverySplit) {
  const std::string cjk = "\xE4\xB8\xAD\xE6\x96\x87\xE3\x81\x82 ";  // 中文あ
  std::string before;
  while (before.size() < 140) before += cjk + "ab\n";
  for (const int direction : {ZANVER_UTF8_TO_SJIS, ZANVER_UTF8_TO_BIG5}) {
    const unsigned flags = ZANVER_DOS_TEXT;
    for (const IllFormed& c : ill_formed()) {
      // Before and after it an ASCII space or 中, which no broken start
      // takes along (a sequence cut before the E4 of 中 ends there).
      for (const std::string around : {" ", "\xE4\xB8\xAD"}) {
        const std::string want_case =
            one_shot(direction, flags, c.bytes + around);
        for (std::size_t at = 0; at <= 130; ++at) {
          const std::string head = before.substr(0, at) + around;
          const std::string tail = around + before + before;
          const std::string in = head + c.bytes + around + tail;
          const std::string want = one_shot(direction, flags, head) +
                                   want_case + one_shot(direction, flags, tail);
          ASSERT_EQ(hex(one_shot(direction, flags, in)), hex(want))
              << c.name << " at " << at;
          if (at % 16 == 0) {
            for (std::size_t cut = 0; cut <= in.size(); ++cut) {
              ASSERT_EQ(in_pieces(direction, flags, in, {cut}), want)
                  << c.name << " at " << at << ", cut at " << cut;
            }
          }
        }
      }
    }
  }
}

// The byte-order mark is dropped at the start only, also when the first
// call ends within it, and again after a flush; into UTF-8 none is
// written.
TEST(Utf8In, ByteOrderMarkDroppedAtTheStart) {
  const std::string bom = "\xEF\xBB\xBF";
  for (const int direction : {ZANVER_UTF8_TO_SJIS, ZANVER_UTF8_TO_BIG5}) {
    const std::string in = bom + "a" + bom + "b";
    const std::string want = "a**b";
    for (std::size_t cut = 0; cut <= in.size(); ++cut) {
      EXPECT_EQ(in_pieces(direction, 0, in, {cut}), want) << cut;
    }
    EXPECT_EQ(counts_of(direction, 0, in).characters, 3u);  // a, **, b
    EXPECT_EQ(one_shot(direction, 0, bom), "");
    // After the flush the next text starts afresh.
    zanver_converter* c = zanver_open(direction, 0);
    ASSERT_NE(c, nullptr);
    for (int round = 0; round < 2; ++round) {
      unsigned char out[16];
      const unsigned char* p =
          reinterpret_cast<const unsigned char*>(bom.data());
      std::size_t left = bom.size();
      unsigned char* o = out;
      std::size_t room = sizeof out;
      EXPECT_EQ(zanver_convert(c, &p, &left, &o, &room), ZANVER_OK);
      EXPECT_EQ(zanver_flush(c, &o, &room), ZANVER_OK);
      EXPECT_EQ(room, sizeof out) << round;
    }
    zanver_close(c);
  }
  EXPECT_EQ(hex(one_shot(ZANVER_BIG5_TO_UTF8, 0, "\xA4\x40")), "E4 B8 80");
}

// The kana and its mark are one character to BIG5 also when a call ends
// between them, or within the mark.
TEST(Utf8In, KanaAndMarkSplitBetweenCalls) {
  const std::string in =
      utf8(0xFF76) + utf8(0xFF9E) + utf8(0xFF76) + "x" + utf8(0xFF76);  // ｶﾞｶxｶ
  const std::string want =
      one_shot(ZANVER_SJIS_TO_BIG5, 0, "\xB6\xDE\xB6x\xB6");
  for (std::size_t cut = 0; cut <= in.size(); ++cut) {
    for (std::size_t cut2 = cut; cut2 <= in.size(); ++cut2) {
      ASSERT_EQ(hex(in_pieces(ZANVER_UTF8_TO_BIG5, 0, in, {cut, cut2})),
                hex(want))
          << cut << ", " << cut2;
    }
  }
  EXPECT_EQ(hex(one_shot(ZANVER_UTF8_TO_SJIS, 0, in)), "B6 DE B6 78 B6");
}

// What each unit counts as, in both directions, and the room asked for.
TEST(Utf8Counts, EveryKindOfUnit) {
  // 中, a BIG5 pair without a reading (0xA3C0), 0x80, A4 + LF, A4 at the
  // end.
  const std::string big5 = "\xA4\xA4\xA3\xC0\x80\xA4\n\xA4";
  zanver_counts n{};
  const std::string out =
      in_pieces(ZANVER_BIG5_TO_UTF8, ZANVER_DOS_TEXT, big5, {}, &n);
  EXPECT_EQ(hex(out), "E4 B8 AD EF BF BD EF BF BD EF BF BD 0D 0A EF BF BD");
  EXPECT_EQ(n.characters, 5u);
  EXPECT_EQ(n.converted, 1u);
  EXPECT_EQ(n.unmapped, 1u);
  EXPECT_EQ(n.invalid, 1u);
  EXPECT_EQ(n.lone, 1u);
  // Three bytes for one into UTF-8, two from it.
  EXPECT_LE(out.size(), ZANVER_MAX_OUTPUT(big5.size()));
  zanver_converter* c = zanver_open(ZANVER_SJIS_TO_UTF8, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(zanver_max_output(c, 10), 30u);
  zanver_close(c);
  c = zanver_open(ZANVER_UTF8_TO_BIG5, 0);
  ASSERT_NE(c, nullptr);
  EXPECT_EQ(zanver_max_output(c, 10), 20u);
  zanver_close(c);
  // Shift-JIS: the user-defined codes with -u, a kana.
  n = counts_of(ZANVER_SJIS_TO_UTF8, ZANVER_USER_CHARS, "\xEB\xA3\xB1");
  EXPECT_EQ(n.user_defined, 1u);
  EXPECT_EQ(n.converted, 2u);
  n = counts_of(ZANVER_SJIS_TO_UTF8, 0, "\xEB\xA3");
  EXPECT_EQ(n.unmapped, 1u);
  // From UTF-8: 你 as the stand-in 尓 without -u, its user code with -u.
  EXPECT_EQ(hex(one_shot(ZANVER_UTF8_TO_SJIS, 0, utf8(0x4F60))), "9B 95");
  EXPECT_EQ(counts_of(ZANVER_UTF8_TO_SJIS, 0, utf8(0x4F60)).folded, 1u);
  EXPECT_EQ(hex(one_shot(ZANVER_UTF8_TO_SJIS, ZANVER_USER_CHARS, utf8(0x4F60))),
            "EB A3");
  EXPECT_EQ(counts_of(ZANVER_UTF8_TO_SJIS, ZANVER_USER_CHARS, utf8(0x4F60))
                .user_defined,
            1u);
}

}  // namespace
