// Fuzzes detect_code: its answer must be NONE for UTF-8 text (the
// byte-order mark, or well-formed UTF-8 with a sequence of three or four
// bytes or two of two or more over the first 64 KiB of the delivered input: CRs
// dropped, nothing from a 0x1A on), else the class of the first decisive byte
// at a character start, where a byte 0xE0-0xEE takes the next byte along
// unseen, when the first 64 KiB read as that code (fuzz::plausible), else
// the other code when they read well as it (fuzz::decided), else NONE; and the
// same when those skipped bytes are replaced by any other bytes. The first byte
// of the fuzz input chooses the size of the input's buffer (1..256), so that
// short inputs cross many refills; the rest is the input file.

#include <cstddef>
#include <cstdint>
#include <vector>

#include "cli/detect_input.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// 0x81-0x9F: SJIS; 0xA1-0xDF and 0xEF-0xFF: BIG5; the rest decides nothing.
InputKind byte_class(unsigned char b) {
  if (b >= 0x81 && b <= 0x9F) return SJIS;
  if ((b >= 0xA1 && b <= 0xDF) || b >= 0xEF) return BIG5;
  return NONE;
}

bool leads_in_both(unsigned char b) { return b >= 0xE0 && b <= 0xEE; }

// The well-formed UTF-8 sequences (the Unicode standard's table of them):
// the lead byte's range, then the range of each continuation byte.
struct Utf8Form {
  unsigned char lead_lo, lead_hi;
  int length;
  unsigned char second_lo, second_hi;  // later bytes: 0x80-0xBF
};
const Utf8Form UTF8_FORMS[] = {
    {0xC2, 0xDF, 2, 0x80, 0xBF}, {0xE0, 0xE0, 3, 0xA0, 0xBF},
    {0xE1, 0xEC, 3, 0x80, 0xBF}, {0xED, 0xED, 3, 0x80, 0x9F},
    {0xEE, 0xEF, 3, 0x80, 0xBF}, {0xF0, 0xF0, 4, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x80, 0xBF}, {0xF4, 0xF4, 4, 0x80, 0x8F},
};

bool in_range(unsigned char b, unsigned char lo, unsigned char hi) {
  return b >= lo && b <= hi;
}

// UTF-8 text as detect_code judges it.
bool is_utf8_text(const std::string& in) {
  constexpr std::size_t WINDOW = 64 * 1024;
  if (in.compare(0, 3, "\xEF\xBB\xBF") == 0) return true;
  const std::string w = in.substr(0, WINDOW);
  const bool window_full = in.size() >= WINDOW;
  bool has_long = false;
  int multi = 0;
  for (std::size_t i = 0; i < w.size();) {
    const unsigned char b = static_cast<unsigned char>(w[i]);
    if (b < 0x80) {
      ++i;
      continue;
    }
    const Utf8Form* form = nullptr;
    for (const Utf8Form& f : UTF8_FORMS) {
      if (in_range(b, f.lead_lo, f.lead_hi)) form = &f;
    }
    if (form == nullptr) return false;
    for (std::size_t k = 1; k < static_cast<std::size_t>(form->length); ++k) {
      if (i + k == w.size()) {  // cut off
        return window_full && (has_long || multi >= 2);
      }
      const unsigned char c = static_cast<unsigned char>(w[i + k]);
      const bool ok = k == 1 ? in_range(c, form->second_lo, form->second_hi)
                             : in_range(c, 0x80, 0xBF);
      if (!ok) return false;
    }
    has_long = has_long || form->length >= 3;
    ++multi;
    i += static_cast<std::size_t>(form->length);
  }
  return has_long || multi >= 2;
}

InputKind model(const std::string& in) {
  if (is_utf8_text(in)) return NONE;
  for (std::size_t i = 0; i < in.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(in[i]);
    const InputKind k = byte_class(b);
    if (k != NONE) return static_cast<InputKind>(fuzz::decided(in, k));
    if (leads_in_both(b)) ++i;
  }
  return NONE;
}

InputKind detect(const std::uint8_t* data, std::size_t size,
                 std::size_t buf_size) {
  InputStream* in = input_open_memory_sized(data, size, buf_size);
  FUZZ_CHECK(in != nullptr);
  const InputKind kind = detect_code(in);
  int error = 0;
  input_close(in, &error);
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
  const InputKind flipped_kind =
      detect(flipped.data(), flipped.size(), buf_size);
  const std::string flipped_in =
      fuzz::delivered(flipped.data(), flipped.size());
  FUZZ_CHECK(flipped_kind == model(flipped_in));
  return 0;
}
