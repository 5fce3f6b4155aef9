// Fuzzes the program's SJIS to BIG5 conversion. The first byte chooses -u
// (bit 0) and -s (bit 1), so that all four combinations are exercised (-u
// must change nothing in this direction), and bit 2 turns the kernel chosen
// for the processor (reading rules, block loop) off; the next
// three bytes choose the streams' buffer sizes (fuzz::take_sizes) and the
// rest is the input file.

#include <cstddef>
#include <cstdint>

#include "io/kernel_switch.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// SJIS lead bytes: 0x81-0x9F, 0xE0-0xEE, 0xF0-0xFC; trail bytes:
// 0x40-0x7E, 0x80-0xFC.
bool is_lead(unsigned c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEE) ||
         (c >= 0xF0 && c <= 0xFC);
}
bool is_trail(unsigned t) {
  return (t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC);
}

// Half-width katakana 0xA1-0xDF, each written as a full-width character;
// the voiced mark 0xDE joins ｳ (0xB3), ｶ-ﾄ (0xB6-0xC4) and ﾊ-ﾎ (0xCA-0xCE),
// the semi-voiced mark 0xDF joins ﾊ-ﾎ.
bool is_kana(unsigned c) { return c >= 0xA1 && c <= 0xDF; }
bool takes_mark(unsigned c, unsigned m) {
  const bool h_row = c >= 0xCA && c <= 0xCE;
  if (m == 0xDE) return c == 0xB3 || (c >= 0xB6 && c <= 0xC4) || h_row;
  return m == 0xDF && h_row;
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
  const std::string out = fuzz::convert(ZANVER_SJIS_TO_BIG5, text, text_size,
                                        user_chars, space_subst, sizes);
  fuzz::check_line_ends(out);
  fuzz::check_kernels(ZANVER_SJIS_TO_BIG5, text, text_size, user_chars,
                      space_subst);
  const std::string in = fuzz::delivered(text, text_size);
  fuzz::check_units({is_lead, is_trail, is_kana, takes_mark}, in, out,
                    [&](unsigned char b1, unsigned char) {
                      // -s: never the marker (user-defined cells never are,
                      // nor the full-width forms of the kana).
                      if (space_subst) FUZZ_CHECK(b1 != 0x2A);
                    });
  // The -u setting belongs to the other direction only.
  FUZZ_CHECK(out == fuzz::convert(ZANVER_SJIS_TO_BIG5, text, text_size,
                                  !user_chars, space_subst, sizes));
  return 0;
}
