// The unpaged loops (whole blocks, each run's own table; the wide loop too
// where the processor has it) against the paged character step, which
// looks every pair up on its own: for every lead byte with every trail
// byte, in every setting, at every offset in a block.

#include <gtest/gtest.h>

#include <string>

#include "convert/big5_to_sjis.h"
#include "convert/sjis_to_big5.h"
#include "convert/wide_blocks.h"
#include "tests/support/memory_run.h"

namespace {

using test_support::convert_in_memory;
using test_support::Converter;
using test_support::hex;

// Lead byte c with each trail byte 0x00-0xFF but 0x0D (dropped on reading)
// and 0x1A (the end of the input), after offset ASCII bytes. Long enough for
// the block loop, a few lines on screen, so the pager never prompts.
std::string row_text(unsigned c, unsigned offset) {
  std::string text(offset, 'a');
  for (unsigned t = 0; t < 256; ++t) {
    if (t == 0x0D || t == 0x1A) continue;
    text.push_back(static_cast<char>(c));
    text.push_back(static_cast<char>(t));
  }
  return text;
}

void expect_same_as_step(Converter convert, unsigned first_lead,
                         unsigned last_lead) {
  for (const bool wide : {false, true}) {
    allow_wide_blocks(wide);
    if (wide && !wide_blocks_enabled()) break;
    for (unsigned c = first_lead; c <= last_lead; ++c) {
      for (unsigned offset = 0; offset < 3; ++offset) {
        const std::string in = row_text(c, offset);
        for (const bool u : {false, true}) {
          for (const bool s : {false, true}) {
            const std::string step = convert_in_memory(convert, in, u, s, true);
            const std::string blocks =
                convert_in_memory(convert, in, u, s, false);
            ASSERT_EQ(hex(blocks), hex(step))
                << "lead " << c << " offset " << offset << " -u " << u << " -s "
                << s << (wide ? " wide" : "");
          }
        }
      }
    }
  }
  allow_wide_blocks(true);
}

TEST(BlockLoop, Big5EveryPairAsTheCharacterStepWritesIt) {
  expect_same_as_step(convert_big5_to_sjis, 0x00, 0xFF);
}

TEST(BlockLoop, SjisEveryPairAsTheCharacterStepWritesIt) {
  expect_same_as_step(convert_sjis_to_big5, 0x00, 0xFF);
}

}  // namespace
