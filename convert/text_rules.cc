#include "convert/text_rules.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/cpu_features.h"

namespace zanver {

namespace {

// Drops every CR from [p, end) and cuts the bytes at the first 0x1A.
// Returns the new end; sets *stopped when a 0x1A was met. Works a run at a
// time: memchr finds the next CR, memmove closes the gap.
unsigned char* apply_reading_rules_by_runs(unsigned char* p, unsigned char* end,
                                           bool* stopped) {
  void* eof = std::memchr(p, 26, static_cast<std::size_t>(end - p));
  if (eof != nullptr) {
    end = static_cast<unsigned char*>(eof);
    *stopped = true;
  }
  unsigned char* cr = static_cast<unsigned char*>(
      std::memchr(p, 13, static_cast<std::size_t>(end - p)));
  if (cr == nullptr) return end;
  unsigned char* out = cr;
  for (p = cr + 1; p < end; p = cr + 1) {
    cr = static_cast<unsigned char*>(
        std::memchr(p, 13, static_cast<std::size_t>(end - p)));
    if (cr == nullptr) cr = end;
    const std::size_t run = static_cast<std::size_t>(cr - p);
    std::memmove(out, p, run);
    out += run;
  }
  return out;
}

#if ZANVER_AVX2_BLOCKS
// For each set of 8 bytes, the bytes to keep as the bits of a byte: the
// shuffle that packs them together at the front.
struct PackShuffles {
  unsigned char of[256][8];
};
constexpr PackShuffles make_pack_shuffles() {
  PackShuffles t{};
  for (unsigned keep = 0; keep < 256; ++keep) {
    unsigned n = 0;
    for (unsigned b = 0; b < 8; ++b) {
      if ((keep >> b) & 1) t.of[keep][n++] = static_cast<unsigned char>(b);
    }
    for (; n < 8; ++n) t.of[keep][n] = 0x80;  // a zero byte
  }
  return t;
}
constexpr PackShuffles PACK_SHUFFLES = make_pack_shuffles();

// The same with AVX2, after memchr has found the first 0x1A: 32 bytes at a
// time, stored as they stand where they hold no CR, else packed 8 at a
// time with a byte shuffle. Every store ends at or before the end of the
// bytes already read, so the packing can be done in place.
ZANVER_AVX2_TARGET unsigned char* apply_reading_rules_avx2(unsigned char* p,
                                                           unsigned char* end,
                                                           bool* stopped) {
  void* eof = std::memchr(p, 26, static_cast<std::size_t>(end - p));
  if (eof != nullptr) {
    end = static_cast<unsigned char*>(eof);
    *stopped = true;
  }
  const __m256i crs = _mm256_set1_epi8(13);
  unsigned char* out = p;
  for (; end - p >= 32; p += 32) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
    const std::uint32_t cr = static_cast<std::uint32_t>(
        _mm256_movemask_epi8(_mm256_cmpeq_epi8(v, crs)));
    if (cr == 0) {
      _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), v);
      out += 32;
      continue;
    }
    for (unsigned k = 0; k < 32; k += 8) {
      const unsigned keep = ~(cr >> k) & 0xFFu;
      const __m128i bytes =
          _mm_loadl_epi64(reinterpret_cast<const __m128i*>(p + k));
      const __m128i order = _mm_loadl_epi64(
          reinterpret_cast<const __m128i*>(PACK_SHUFFLES.of[keep]));
      _mm_storel_epi64(reinterpret_cast<__m128i*>(out),
                       _mm_shuffle_epi8(bytes, order));
      out += __builtin_popcount(keep);
    }
  }
  for (; p < end; ++p) {
    if (*p != 13) *out++ = *p;
  }
  return out;
}
#endif

#if ZANVER_WIDE_BLOCKS
// The same, 64 bytes at a time with AVX-512: the bytes before the first
// 0x1A that are not CRs, packed together with a byte compress and stored
// over what was read (never past the end of the 64 bytes just read).
ZANVER_WIDE_TARGET unsigned char* apply_reading_rules_wide(unsigned char* p,
                                                           unsigned char* end,
                                                           bool* stopped) {
  const __m512i crs = _mm512_set1_epi8(13);
  const __m512i eofs = _mm512_set1_epi8(26);
  unsigned char* out = p;
  while (p < end) {
    const std::size_t left = static_cast<std::size_t>(end - p);
    const std::uint64_t here =
        left >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << left) - 1;
    const __m512i v = _mm512_maskz_loadu_epi8(here, p);
    std::uint64_t kept = here & ~_mm512_cmpeq_epi8_mask(v, crs);
    const std::uint64_t eof = here & _mm512_cmpeq_epi8_mask(v, eofs);
    if (eof != 0) {
      // Only the bytes before the first 0x1A.
      kept &= (eof & (0 - eof)) - 1;
      *stopped = true;
    }
    const std::uint64_t count =
        static_cast<std::uint64_t>(__builtin_popcountll(kept));
    _mm512_mask_storeu_epi8(
        out, count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1,
        _mm512_maskz_compress_epi8(kept, v));
    out += count;
    if (eof != 0) break;
    p += left >= 64 ? 64 : left;
  }
  return out;
}
#endif

}  // namespace

unsigned char* apply_reading_rules(unsigned char* p, unsigned char* end,
                                   bool* stopped, unsigned loop) {
#if ZANVER_WIDE_BLOCKS
  if (loop == LOOP_AVX512) return apply_reading_rules_wide(p, end, stopped);
#endif
#if ZANVER_AVX2_BLOCKS
  if (loop == LOOP_AVX2) return apply_reading_rules_avx2(p, end, stopped);
#endif
  (void)loop;
  return apply_reading_rules_by_runs(p, end, stopped);
}

}  // namespace zanver
