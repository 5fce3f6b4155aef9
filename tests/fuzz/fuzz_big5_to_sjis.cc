// Fuzzes the program's BIG5 to SJIS conversion. The first byte chooses -u
// (bit 0) and -s (bit 1), so that all four combinations are exercised, and
// bit 2 turns the kernel chosen for the processor (reading rules, block
// loop) off; the next three bytes choose the streams' buffer sizes
// (fuzz::take_sizes) and the rest is the input file. Every kernel the
// processor has is held to the character step on the same input.

#include <cstddef>
#include <cstdint>

#include "io/kernel_switch.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// BIG5 lead bytes: 0xA1-0xFE; trail bytes: 0x40-0x7E, 0xA1-0xFE.
bool is_lead(unsigned c) { return c >= 0xA1 && c <= 0xFE; }
bool is_trail(unsigned t) {
  return (t >= 0x40 && t <= 0x7E) || (t >= 0xA1 && t <= 0xFE);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  const bool user_chars = (data[0] & 1) != 0;
  const bool space_subst = (data[0] & 2) != 0;
  allow_fastest_kernel((data[0] & 4) == 0);
  const std::uint8_t* text = data + 1;
  std::size_t text_size = size - 1;
  fuzz::BufferSizes sizes;
  if (!fuzz::take_sizes(&text, &text_size, &sizes)) return 0;
  const std::string out = fuzz::convert(ZANVER_BIG5_TO_SJIS, text, text_size,
                                        user_chars, space_subst, sizes);
  fuzz::check_line_ends(out);
  fuzz::check_kernels(ZANVER_BIG5_TO_SJIS, text, text_size, user_chars,
                      space_subst);
  const std::string in = fuzz::delivered(text, text_size);
  fuzz::check_units({is_lead, is_trail, nullptr, nullptr}, in, out,
                    [&](unsigned char b1, unsigned char) {
                      // -s: never the marker; without -u: never a code of
                      // the PC-98 user-defined area.
                      if (space_subst) FUZZ_CHECK(b1 != 0x2A);
                      if (!user_chars) FUZZ_CHECK(b1 != 0xEB && b1 != 0xEC);
                    });
  return 0;
}
