#ifndef ZANVER_TESTS_FUZZ_FUZZ_SUPPORT_H
#define ZANVER_TESTS_FUZZ_FUZZ_SUPPORT_H

// What the fuzz targets share: a check that stops the fuzzer on a broken
// property, a model of the reading rules written apart from io/, and the
// runs of a converter over memory streams.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "cli/run.h"
#include "convert/kernel_choice.h"
#include "io/input_stream.h"
#include "io/output_stream.h"
#include "tests/support/convert_run.h"
#include "zanver.h"

// Stops the run with the property that failed; libFuzzer saves the input.
#define FUZZ_CHECK(cond)                                                     \
  do {                                                                       \
    if (!(cond)) {                                                           \
      std::fprintf(stderr, "property failed: %s (%s:%d)\n", #cond, __FILE__, \
                   __LINE__);                                                \
      std::abort();                                                          \
    }                                                                        \
  } while (0)

namespace fuzz {

constexpr unsigned char CR = 0x0D;
constexpr unsigned char LF = 0x0A;
constexpr unsigned char EOF_MARK = 0x1A;

// The bytes a reader is handed: every CR dropped, nothing from the first
// 0x1A on.
inline std::string delivered(const std::uint8_t* data, std::size_t size) {
  std::string out;
  for (std::size_t i = 0; i < size; ++i) {
    if (data[i] == EOF_MARK) break;
    if (data[i] != CR) out.push_back(static_cast<char>(data[i]));
  }
  return out;
}

// The buffer sizes of the memory streams a target runs on, small so that
// short inputs cross many edges: of the input's buffer (refills), of the
// output's block and group of blocks (what is passed on, and when) and of
// the room beyond the group (where the converters' runs are cut).
struct BufferSizes {
  std::size_t input;     // 1..256
  std::size_t block;     // 1..64
  std::size_t capacity;  // 1..4 blocks
  std::size_t slack;     // 2..257
};

constexpr std::size_t SIZE_BYTES = 3;

// Takes the sizes from the first SIZE_BYTES bytes of the fuzz input and
// moves past them; false when the input is shorter.
inline bool take_sizes(const std::uint8_t** data, std::size_t* size,
                       BufferSizes* sizes) {
  if (*size < SIZE_BYTES) return false;
  const std::uint8_t* p = *data;
  sizes->input = 1 + p[0];
  sizes->block = 1 + (p[1] & 0x3Fu);
  sizes->capacity = sizes->block * (1 + (p[1] >> 6));
  sizes->slack = 2 + p[2];
  *data += SIZE_BYTES;
  *size -= SIZE_BYTES;
  return true;
}

// Runs the program's converter for direction (a zanver_direction) from data
// to a string, with the flags given and the pager off (pause 0), as a run
// that writes to a file has it, on streams with the buffer sizes given.
inline std::string convert_sized(int direction, const std::uint8_t* data,
                                 std::size_t size, bool user_chars,
                                 bool space_subst, const BufferSizes& sizes) {
  RunOptions options;
  options.user_chars = user_chars ? 1 : 0;
  options.space_subst = space_subst ? 1 : 0;
  InputStream* in = input_open_memory_sized(data, size, sizes.input);
  std::string sink;
  OutputStream* out =
      output_open_memory_sized(&sink, sizes.block, sizes.capacity, sizes.slack);
  FUZZ_CHECK(in != nullptr && out != nullptr);
  FUZZ_CHECK(convert_text(direction, options, in, out) == CONVERT_DONE);
  int error = 0;
  output_close(out, &error);
  input_close(in, &error);
  return sink;
}

// The same on small buffers, checked to give what the streams' usual
// buffers give.
inline std::string convert(int direction, const std::uint8_t* data,
                           std::size_t size, bool user_chars, bool space_subst,
                           const BufferSizes& sizes) {
  static const BufferSizes usual = {INPUT_BLOCK, OUTPUT_BLOCK, OUTPUT_BLOCK,
                                    OUTPUT_SLACK};
  const std::string out =
      convert_sized(direction, data, size, user_chars, space_subst, sizes);
  FUZZ_CHECK(out == convert_sized(direction, data, size, user_chars,
                                  space_subst, usual));
  return out;
}

// Every CR stands directly before an LF, every LF directly after a CR, and
// no byte is 0x1A.
inline void check_line_ends(const std::string& out) {
  for (std::size_t i = 0; i < out.size(); ++i) {
    const unsigned char b = static_cast<unsigned char>(out[i]);
    FUZZ_CHECK(b != EOF_MARK);
    if (b == CR) FUZZ_CHECK(i + 1 < out.size() && out[i + 1] == '\n');
    if (b == LF) FUZZ_CHECK(i > 0 && out[i - 1] == '\r');
  }
}

// The byte classes of one source code, as its converter reads them; and,
// where the code has them (else null), the single bytes written as two
// bytes, and whether such a byte takes the byte after it along.
struct SourceCode {
  bool (*is_lead)(unsigned c);
  bool (*is_trail)(unsigned t);
  bool (*is_wide_single)(unsigned c);
  bool (*takes_next)(unsigned c, unsigned next);
};

// Checks a converter's output against an independent walk of the input's
// units: a single byte is written unchanged, a lead byte cut off by the end
// alone, a pair with an invalid trail byte unchanged (an LF in it as CR LF),
// and a valid pair, or a wide single byte (with the byte it takes along),
// as exactly two bytes, neither of them CR, LF or 0x1A. Calls
// on_pair(first, second) for the two bytes written for each of those.
template <typename OnPair>
void check_units(const SourceCode& code, const std::string& in,
                 const std::string& out, OnPair on_pair) {
  std::size_t o = 0;
  auto expect_byte = [&](unsigned char b) {
    if (b == LF) {
      FUZZ_CHECK(o + 1 < out.size() && out[o] == '\r' && out[o + 1] == '\n');
      o += 2;
      return;
    }
    FUZZ_CHECK(o < out.size() && static_cast<unsigned char>(out[o]) == b);
    ++o;
  };
  auto expect_cell = [&]() {
    FUZZ_CHECK(o + 2 <= out.size());
    const unsigned char b1 = static_cast<unsigned char>(out[o]);
    const unsigned char b2 = static_cast<unsigned char>(out[o + 1]);
    for (const unsigned char b : {b1, b2}) {
      FUZZ_CHECK(b != CR && b != LF && b != EOF_MARK);
    }
    on_pair(b1, b2);
    o += 2;
  };
  for (std::size_t i = 0; i < in.size();) {
    const unsigned char c = static_cast<unsigned char>(in[i]);
    if (code.is_wide_single != nullptr && code.is_wide_single(c)) {
      const bool takes =
          i + 1 < in.size() &&
          code.takes_next(c, static_cast<unsigned char>(in[i + 1]));
      i += takes ? 2 : 1;
      expect_cell();
      continue;
    }
    if (!code.is_lead(c) || i + 1 == in.size()) {
      expect_byte(c);
      i += 1;
      continue;
    }
    const unsigned char t = static_cast<unsigned char>(in[i + 1]);
    i += 2;
    if (!code.is_trail(t)) {
      expect_byte(c);
      expect_byte(t);
      continue;
    }
    expect_cell();
  }
  FUZZ_CHECK(o == out.size());
}

// The library's converter for direction over data, with the reading rules:
// every kernel the processor has writes what the character step (the
// paged path) writes, and counts the same units alike, also when it keeps
// no counts.
inline void check_kernels(int direction, const std::uint8_t* data,
                          std::size_t size, bool user_chars, bool space_subst) {
  const std::string in(reinterpret_cast<const char*>(data), size);
  zanver_counts step_counts{};
  const std::string step = test_support::convert_in_memory(
      direction, in, user_chars, space_subst, true, zanver::KERNEL_PORTABLE,
      &step_counts);
  for (unsigned k = 0; k < zanver::KERNELS; ++k) {
    const auto kernel = static_cast<zanver::Kernel>(k);
    if (!zanver::kernel_runs(kernel)) continue;
    zanver_counts counts{};
    FUZZ_CHECK(test_support::convert_in_memory(direction, in, user_chars,
                                               space_subst, false, kernel,
                                               &counts) == step);
    FUZZ_CHECK(counts.characters == step_counts.characters &&
               counts.converted == step_counts.converted &&
               counts.folded == step_counts.folded &&
               counts.unmapped == step_counts.unmapped &&
               counts.user_defined == step_counts.user_defined &&
               counts.invalid == step_counts.invalid &&
               counts.lone == step_counts.lone);
    FUZZ_CHECK(test_support::convert_in_memory(direction, in, user_chars,
                                               space_subst, false,
                                               kernel) == step);
  }
}

// The first 64 KiB of text (as delivered) walked as the code (ZANVER_BIG5
// or ZANVER_SJIS) from the first byte, a lead byte taking the next byte
// along; a lead byte that is the window's last byte is not counted.
struct Walk {
  unsigned long pairs = 0, broken = 0, hanzi = 0, low = 0, level1 = 0;
};

inline Walk walk(const std::string& text, int code) {
  const bool big5 = code == ZANVER_BIG5;
  const std::size_t n = text.size() < 65536 ? text.size() : 65536;
  Walk w;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned c = static_cast<unsigned char>(text[i]);
    const bool lead = big5 ? c >= 0xA1 && c <= 0xFE
                           : (c >= 0x81 && c <= 0x9F) ||
                                 (c >= 0xE0 && c <= 0xEE) ||
                                 (c >= 0xF0 && c <= 0xFC);
    if (!lead) continue;
    if (i + 1 == n) break;
    const unsigned t = static_cast<unsigned char>(text[++i]);
    const bool trail = (t >= 0x40 && t <= 0x7E) ||
                       (big5 ? t >= 0xA1 && t <= 0xFE : t >= 0x80 && t <= 0xFC);
    if (!trail) {
      ++w.broken;
      continue;
    }
    ++w.pairs;
    const unsigned pair = c << 8 | t;
    if (big5 && c >= 0xA4 && c <= 0xF8) {
      ++w.hanzi;
      if (t <= 0x7E) ++w.low;
      if (pair <= 0xC67E) ++w.level1;
    }
    if (!big5 && ((pair >= 0x889F && pair <= 0x9FFC) ||
                  (pair >= 0xE040 && pair <= 0xEAA4))) {
      ++w.hanzi;
      if (pair <= 0x9872) ++w.level1;
    }
  }
  return w;
}

// Whether the window reads as the code: not when at least 4 lead bytes are
// followed by a byte that is no trail byte and they are more than a fifth
// of all lead bytes; nor, for BIG5, when at least 32 pairs have a lead
// byte 0xA4-0xF8 and fewer than a sixteenth of those a trail byte
// 0x40-0x7E, or more than fifteen sixteenths, or at least 6 and none; nor
// when at least 2 are hanzi or kanji (BIG5: those pairs;
// SJIS: 0x889F-0x9FFC, 0xE040-0xEAA4) and fewer than a third of them are
// in level 1 (BIG5 up to 0xC67E, SJIS up to 0x9872).
inline bool plausible(const Walk& w, bool big5) {
  if (w.broken >= 4 && 5 * w.broken > w.pairs + w.broken) return false;
  if (big5 && w.hanzi >= 32 && 16 * w.low < w.hanzi) return false;
  if (big5 && w.hanzi >= 32 && 16 * w.low > 15 * w.hanzi) return false;
  if (big5 && w.hanzi >= 6 && w.low == 0) return false;
  return !(w.hanzi >= 2 && 3 * w.level1 < w.hanzi);
}

inline bool plausible(const std::string& text, int code) {
  return plausible(walk(text, code), code == ZANVER_BIG5);
}

// The answer for the byte scan's code: itself when plausible, else the
// other code when its walk has at least 32 hanzi or kanji, no broken lead
// byte and is plausible, else ZANVER_NONE.
inline int decided(const std::string& text, int code) {
  if (plausible(text, code)) return code;
  const int other = code == ZANVER_BIG5 ? ZANVER_SJIS : ZANVER_BIG5;
  const Walk w = walk(text, other);
  return w.hanzi >= 32 && w.broken == 0 && plausible(w, other == ZANVER_BIG5)
             ? other
             : ZANVER_NONE;
}

// Whether the first 64 KiB of the bytes as stored (the whole input when
// shorter) start with FF FE, FE FF or 00 00 FE FF, or hold at least one
// 0x00 byte in eight.
inline bool utf16_like(const std::uint8_t* data, std::size_t size) {
  if (size >= 2 && ((data[0] == 0xFF && data[1] == 0xFE) ||
                    (data[0] == 0xFE && data[1] == 0xFF))) {
    return true;
  }
  if (size >= 4 && data[0] == 0 && data[1] == 0 && data[2] == 0xFE &&
      data[3] == 0xFF) {
    return true;
  }
  const std::size_t n = size < 65536 ? size : 65536;
  std::size_t nuls = 0;
  for (std::size_t i = 0; i < n; ++i) nuls += data[i] == 0 ? 1 : 0;
  return nuls > 0 && 8 * nuls >= n;
}

}  // namespace fuzz

#endif
