// Fuzzes the library's detection against a model written apart from it,
// and in pieces against the whole. The first byte chooses the flags (bit
// 0: ZANVER_DOS_TEXT, bit 1: ZANVER_DETECT_UTF8, bit 2:
// ZANVER_DETECT_PLAUSIBLE, bit 3: ZANVER_DETECT_UTF16) and, with the
// second, where the input is cut; the rest is the input.

#include <cstddef>
#include <cstdint>
#include <string>

#include "tests/fuzz/fuzz_support.h"
#include "zanver.h"

namespace {

// The UTF-8 test of the model looks at no more than the first 65536 bytes of the text; the search
// for a deciding byte in model() goes on to the end.
constexpr std::size_t WINDOW = 64 * 1024;

// Whether text[0, n) is well-formed UTF-8 holding a whole sequence of 3 or
// 4 bytes, or two whole sequences of 2 to 4; a sequence cut at n is allowed
// when cut_ok.
bool long_utf8(const std::string& text, std::size_t n, bool cut_ok) {
  bool has_long = false;
  int multi = 0;
  for (std::size_t i = 0; i < n;) {
    const unsigned b = static_cast<unsigned char>(text[i]);
    std::size_t length = 0;
    // These bounds apply to the second byte only and are narrowed for four leads: 0xE0 and 0xF0 to
    // rule out overlong forms, 0xED to rule out surrogates, and 0xF4 to stay within U+10FFFF. For
    // example, E0 9F 80 fails because 0x9F is below 0xA0.
    unsigned lo = 0x80;
    unsigned hi = 0xBF;
    if (b < 0x80) {
      length = 1;
    } else if (b >= 0xC2 && b <= 0xDF) {
      length = 2;
    } else if (b >= 0xE0 && b <= 0xEF) {
      length = 3;
      if (b == 0xE0) lo = 0xA0;
      if (b == 0xED) hi = 0x9F;
    } else if (b >= 0xF0 && b <= 0xF4) {
      length = 4;
      if (b == 0xF0) lo = 0x90;
      if (b == 0xF4) hi = 0x8F;
    } else {
      return false;
    }
    for (std::size_t k = 1; k < length; ++k) {
      // A sequence cut off at n doesn't count itself; the whole ones before it must already be
      // enough.
      if (i + k >= n) return cut_ok && (has_long || multi >= 2);
      const unsigned c = static_cast<unsigned char>(text[i + k]);
      if (c < (k == 1 ? lo : 0x80) || c > (k == 1 ? hi : 0xBF)) return false;
    }
    if (length >= 3) has_long = true;
    if (length >= 2) ++multi;
    i += length;
  }
  // One two-byte sequence is too weak a sign: C3 A9 alone gives false, C3 A9 C3 A9 gives true, and
  // so does E3 81 82 alone.
  return has_long || multi >= 2;
}

int model(const std::uint8_t* in, std::size_t size, const std::string& text,
          bool utf8, bool plausibility, bool utf16) {
  // The order of the tests matters, since the first that applies wins. UTF-16 is judged on the raw
  // input, the later steps on the text after the reading rules.
  if (utf16 && fuzz::utf16_like(in, size)) return ZANVER_NONE;
  if (utf8) {
    if (text.compare(0, 3, "\xEF\xBB\xBF") == 0) return ZANVER_NONE;
    // A sequence may be cut only where the window ends. In a shorter text the end is the real end,
    // and a cut sequence there makes it malformed.
    const bool full = text.size() >= WINDOW;
    if (long_utf8(text, full ? WINDOW : text.size(), full)) return ZANVER_NONE;
  }
  for (std::size_t i = 0; i < text.size();) {
    const unsigned b = static_cast<unsigned char>(text[i]);
    int code = ZANVER_NONE;
    if (b >= 0x81 && b <= 0x9F) code = ZANVER_SJIS;
    if ((b >= 0xA1 && b <= 0xDF) || b >= 0xEF) code = ZANVER_BIG5;
    if (code != ZANVER_NONE) {
      return plausibility ? fuzz::decided(text, code) : code;
    }
    // Bytes 0xE0 to 0xEE fit both codes, so they are skipped together with the byte after them. In
    // E0 A1 the A1 would otherwise be taken as a sign of Big5.
    i += b >= 0xE0 ? 2 : 1;
  }
  return ZANVER_NONE;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 2) return 0;
  const bool dos = (data[0] & 1) != 0;
  const bool utf8 = (data[0] & 2) != 0;
  const bool plausibility = (data[0] & 4) != 0;
  const bool utf16 = (data[0] & 8) != 0;
  const unsigned flags = (dos ? ZANVER_DOS_TEXT : 0u) |
                         (utf8 ? ZANVER_DETECT_UTF8 : 0u) |
                         (plausibility ? ZANVER_DETECT_PLAUSIBLE : 0u) |
                         (utf16 ? ZANVER_DETECT_UTF16 : 0u);
  const std::uint8_t* const in = data + 2;
  const std::size_t in_size = size - 2;
  const std::string text =
      dos ? fuzz::delivered(in, in_size)
          : std::string(reinterpret_cast<const char*>(in), in_size);

  const int whole = zanver_detect(in, in_size, flags);
  FUZZ_CHECK(whole == model(in, in_size, text, utf8, plausibility, utf16));

  // The four high bits of the first byte and all of the second form a number from 0 to 4095. Bytes
  // 0x35 0x02 give 3 | 32 = 35, and with 10 bytes of input the cut is 35 % 11 = 2. Cuts at 0 and
  // at in_size are possible and make one piece empty.
  const std::size_t pick = std::size_t{data[0]} >> 4 | std::size_t{data[1]}
                                                           << 4;
  const std::size_t cut = pick % (in_size + 1);
  zanver_detector* d = zanver_detector_new(flags);
  FUZZ_CHECK(d != nullptr);
  const int first = zanver_detect_feed(d, in, cut);
  const int second = zanver_detect_feed(d, in + cut, in_size - cut);
  // An answer reached in the first piece is final, whatever the second holds.
  if (first != ZANVER_DETECT_NEED_MORE) FUZZ_CHECK(second == first);
  FUZZ_CHECK(zanver_detect_finish(d) == whole);
  zanver_detection r;
  FUZZ_CHECK(zanver_detector_result(d, &r) == 1);
  if (r.reason == ZANVER_REASON_BYTE || r.reason == ZANVER_REASON_IMPLAUSIBLE ||
      r.reason == ZANVER_REASON_OTHER_CODE) {
    // The offset refers to the raw input across both pieces, even where the reading rules drop
    // bytes before it.
    FUZZ_CHECK(r.byte_offset < in_size);
    FUZZ_CHECK(in[r.byte_offset] == r.byte_value);
    FUZZ_CHECK(r.scanned_code == ZANVER_SJIS || r.scanned_code == ZANVER_BIG5);
  } else {
    FUZZ_CHECK(r.scanned_code == ZANVER_NONE);
  }
  FUZZ_CHECK((r.reason == ZANVER_REASON_IMPLAUSIBLE ||
              r.reason == ZANVER_REASON_OTHER_CODE) == (r.implausible != 0));
  // Together with the check above, this means that ZANVER_REASON_IMPLAUSIBLE leaves either no code
  // or the scanned one.
  FUZZ_CHECK((r.reason == ZANVER_REASON_OTHER_CODE) ==
             (r.code != ZANVER_NONE && r.code != r.scanned_code));
  zanver_detector_free(d);
  return 0;
}
