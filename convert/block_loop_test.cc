// The unpaged loops (whole blocks, each run's own table; the wide loop too
// where the processor has it) against the paged character step, which
// looks every pair up on its own: for every lead byte with every trail
// byte, in every setting, at every offset in a block.
//
// The paged step converts the text in pieces of a few lines, so that the
// pager never stops for a key; a piece ends after a byte that is neither a
// lead byte nor a CR (which is dropped), which always ends a character.

#include <gtest/gtest.h>

#include <string>

#include "convert/cpu_features.h"
#include "tests/support/convert_run.h"

namespace {

using test_support::convert_in_memory;
using test_support::hex;

bool is_big5_lead(unsigned char b) { return b >= 0xA1 && b <= 0xFE; }
bool is_sjis_lead(unsigned char b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEE);
}

struct Direction {
  int convert;  // zanver_direction
  bool (*is_lead)(unsigned char b);
};
const Direction BIG5_TO_SJIS = {ZANVER_BIG5_TO_SJIS, is_big5_lead};
const Direction SJIS_TO_BIG5 = {ZANVER_SJIS_TO_BIG5, is_sjis_lead};

// The text through the paged step, in pieces of at least 24 bytes.
std::string paged_in_pieces(const Direction& d, const std::string& text, bool u,
                            bool s) {
  std::string out;
  std::size_t from = 0;
  for (std::size_t i = 0; i < text.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(text[i]);
    const bool piece_ends = i + 1 - from >= 24 && !d.is_lead(b) && b != 0x0D;
    if (piece_ends || i + 1 == text.size()) {
      out += convert_in_memory(d.convert, text.substr(from, i + 1 - from), u, s,
                               true);
      from = i + 1;
    }
  }
  return out;
}

// Lead byte c with each trail byte 0x00-0xFF but 0x0D (dropped on reading)
// and 0x1A (the end of the input), after offset ASCII bytes: long enough
// for the block loop.
std::string row_text(unsigned c, unsigned offset) {
  std::string text(offset, 'a');
  for (unsigned t = 0; t < 256; ++t) {
    if (t == 0x0D || t == 0x1A) continue;
    text.push_back(static_cast<char>(c));
    text.push_back(static_cast<char>(t));
  }
  return text;
}

void expect_same_as_step(const Direction& d, unsigned first_lead,
                         unsigned last_lead) {
  for (const bool wide : {false, true}) {
    if (wide && !cpu_has_wide_blocks()) break;
    for (unsigned c = first_lead; c <= last_lead; ++c) {
      if (c == 0x1A) continue;  // would end the input at once
      for (unsigned offset = 0; offset < 3; ++offset) {
        const std::string in = row_text(c, offset);
        for (const bool u : {false, true}) {
          for (const bool s : {false, true}) {
            const std::string step = paged_in_pieces(d, in, u, s);
            const std::string blocks =
                convert_in_memory(d.convert, in, u, s, false, wide);
            ASSERT_EQ(hex(blocks), hex(step))
                << "lead " << c << " offset " << offset << " -u " << u << " -s "
                << s << (wide ? " wide" : "");
          }
        }
      }
    }
  }
}

TEST(BlockLoop, Big5EveryPairAsTheCharacterStepWritesIt) {
  expect_same_as_step(BIG5_TO_SJIS, 0x00, 0xFF);
}

TEST(BlockLoop, SjisEveryPairAsTheCharacterStepWritesIt) {
  expect_same_as_step(SJIS_TO_BIG5, 0x00, 0xFF);
}

// Many LFs in one block (blank lines; an LF after every pair, or as every
// trail byte), where the wide loop's CRs go in: as the other loop writes
// them.
TEST(BlockLoop, WideLoopWritesLfsAsTheOtherLoop) {
  if (!cpu_has_wide_blocks()) GTEST_SKIP() << "no AVX-512 here";
  std::string blank_lines(300, '\n');
  std::string pairs_and_lfs;
  std::string lf_trails;
  for (unsigned k = 0; k < 200; ++k) {
    pairs_and_lfs += std::string("\xA4\x40\xB0\xA1") +
                     std::string(k % 5, '\n') + std::string(k % 3, 'x');
    lf_trails += std::string(k % 4 == 0 ? "\xA4\n" : "\xA4\n\n");
  }
  const std::string inputs[] = {blank_lines, "\xA4\x40" + blank_lines,
                                blank_lines + std::string(64, '\xA4'),
                                pairs_and_lfs, lf_trails};
  for (const int convert : {ZANVER_BIG5_TO_SJIS, ZANVER_SJIS_TO_BIG5}) {
    for (const std::string& in : inputs) {
      for (unsigned offset = 0; offset < 64; ++offset) {
        const std::string text = std::string(offset, 'a') + in;
        const std::string narrow =
            convert_in_memory(convert, text, false, false, false, false);
        ASSERT_EQ(hex(convert_in_memory(convert, text, false, false, false)),
                  hex(narrow))
            << "offset " << offset << " input " << hex(in);
      }
    }
  }
}

}  // namespace
