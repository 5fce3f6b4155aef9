// Fuzzes detect_code: its answer must be the class of the first decisive
// byte at a character start of the delivered input (CRs dropped, nothing
// from a 0x1A on), where a byte 0xE0-0xEE takes the next byte along
// unseen, and must not change when those skipped bytes are replaced by
// any other bytes.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "detect/detect_code.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// 0x81-0x9F: SJIS; 0xA1-0xDF and 0xEF-0xFF: BIG5; the rest decides nothing.
InputKind byte_class(unsigned char b) {
  if (b >= 0x81 && b <= 0x9F) return SJIS;
  if ((b >= 0xA1 && b <= 0xDF) || b >= 0xEF) return BIG5;
  return NONE;
}

bool leads_in_both(unsigned char b) { return b >= 0xE0 && b <= 0xEE; }

InputKind model(const std::string& in) {
  for (std::size_t i = 0; i < in.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(in[i]);
    const InputKind k = byte_class(b);
    if (k != NONE) return k;
    if (leads_in_both(b)) ++i;
  }
  return NONE;
}

InputKind detect(const std::uint8_t* data, std::size_t size) {
  TextStream* in = open_memory_input(data, size);
  FUZZ_CHECK(in != nullptr);
  const InputKind kind = detect_code(in);
  close_memory_stream(in);
  return kind;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const InputKind kind = detect(data, size);
  FUZZ_CHECK(kind == model(fuzz::delivered(data, size)));

  // Replace every byte skipped as the trail of 0xE0-0xEE by another byte
  // (never CR or 0x1A, which would move or end the input).
  std::vector<std::uint8_t> flipped(data, data + size);
  bool skip = false;
  for (std::size_t i = 0; i < size; ++i) {
    if (flipped[i] == fuzz::EOF_MARK) break;
    if (flipped[i] == fuzz::CR) continue;
    if (skip) {
      flipped[i] = static_cast<std::uint8_t>(flipped[i] + 0x55);
      if (flipped[i] == fuzz::CR || flipped[i] == fuzz::EOF_MARK) {
        flipped[i] = 0x88;
      }
      skip = false;
    } else {
      skip = leads_in_both(flipped[i]);
    }
  }
  FUZZ_CHECK(detect(flipped.data(), flipped.size()) == kind);
  return 0;
}
