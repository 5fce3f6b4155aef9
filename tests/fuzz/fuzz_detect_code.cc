// Fuzzes detect_code: its answer must be the class of the first decisive
// byte at an even position of the delivered input (CRs dropped, nothing
// from a 0x1A on), and must not change when the bytes at odd positions are
// replaced by other undecisive bytes. The first byte of the fuzz input
// chooses the size of the input's buffer (1..256), so that short inputs
// cross many refills; the rest is the input file.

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

InputKind model(const std::string& in) {
  for (std::size_t i = 0; i < in.size(); i += 2) {
    const InputKind k = byte_class(static_cast<unsigned char>(in[i]));
    if (k != NONE) return k;
  }
  return NONE;
}

InputKind detect(const std::uint8_t* data, std::size_t size,
                 std::size_t buf_size) {
  TextStream* in = open_memory_input_sized(data, size, buf_size);
  FUZZ_CHECK(in != nullptr);
  const InputKind kind = detect_code(in);
  close_memory_stream(in);
  return kind;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size == 0) return 0;
  const std::size_t buf_size = 1 + data[0];
  ++data;
  --size;
  const InputKind kind = detect(data, size, buf_size);
  FUZZ_CHECK(kind == model(fuzz::delivered(data, size)));

  // Replace every byte at an odd delivered position by an undecisive byte
  // (never CR or 0x1A), different from it where it already was one.
  std::vector<std::uint8_t> flipped(data, data + size);
  std::size_t position = 0;
  for (std::size_t i = 0; i < size; ++i) {
    if (flipped[i] == fuzz::EOF_MARK) break;
    if (flipped[i] == fuzz::CR) continue;
    if (position++ % 2 == 1) {
      static const std::uint8_t kUndecisive[] = {0x00, 0x41, 0x80, 0xA0,
                                                 0xE0, 0xEE, 0x0A};
      flipped[i] = kUndecisive[(flipped[i] + i) % sizeof kUndecisive];
      if (flipped[i] == data[i]) flipped[i] = 0x20;
    }
  }
  FUZZ_CHECK(detect(flipped.data(), flipped.size(), buf_size) == kind);
  return 0;
}
