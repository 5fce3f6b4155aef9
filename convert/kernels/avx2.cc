// The AVX2 kernel, chosen when a converter is opened on a processor with
// AVX2, BMI1 and POPCNT (this file is compiled with those flags alone):
// the classes of 32 bytes at a time by an unsigned minimum and a compare,
// the positions of 16 pairs at a time in 16-bit lanes; the reading rules
// 32 bytes at a time, packed with a byte shuffle per 8 bytes where there
// are CRs. The cells are read one by one, not gathered: most bytes of real
// text are pairs, and a gather of 8 cells costs more than 8 reads on the
// processors measured (bench/README.md).

#include "convert/kernel_choice.h"

#if ZANVER_KERNEL_AVX2

#if !defined(__AVX2__) || !defined(__POPCNT__)
#error "convert/kernels/avx2.cc needs -mavx2 -mbmi -mpopcnt (CMakeLists.txt)"
#endif

#include <immintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/kernels/directions.h"
#include "convert/kernels/kernel.h"

namespace zanver {

namespace {

using Vector = __m256i;

inline __m256i bytes_of(unsigned x) {
  return _mm256_set1_epi8(static_cast<char>(x));
}

// 0xFF in each byte where r.lo <= b <= r.hi: b - lo is at most hi - lo
// (one compare for a single byte).
inline __m256i in_range(__m256i b, ByteRange r) {
  if (r.lo == r.hi) return _mm256_cmpeq_epi8(b, bytes_of(r.lo));
  const __m256i x = _mm256_sub_epi8(b, bytes_of(r.lo));
  return _mm256_cmpeq_epi8(_mm256_min_epu8(x, bytes_of(unsigned{r.hi} - r.lo)),
                           x);
}

constexpr unsigned VECTOR_BYTES = 32;
inline Vector load_bytes(const unsigned char* p) {
  return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline Vector equal_to(Vector b, unsigned x) {
  return _mm256_cmpeq_epi8(b, bytes_of(x));
}
// Bit k: byte k is 0xFF.
inline std::uint64_t vector_bits(Vector m) {
  return static_cast<std::uint32_t>(_mm256_movemask_epi8(m));
}
inline Vector no_bytes() { return _mm256_setzero_si256(); }
inline Vector flipped(Vector b, unsigned x) {
  return _mm256_xor_si256(b, bytes_of(x));
}
inline Vector either(Vector a, Vector b) { return _mm256_or_si256(a, b); }
inline Vector but_not(Vector a, Vector b) { return _mm256_andnot_si256(b, a); }

inline __m256i lanes_of(unsigned x) {
  return _mm256_set1_epi16(static_cast<short>(x));
}

template <const BlockDirection& D>
inline void block_positions(const unsigned char* p,
                            std::uint16_t positions[BLOCK_BYTES]) {
  constexpr const PositionRule& r = D.positions;
  for (unsigned k = 0; k < BLOCK_BYTES; k += 16) {
    const __m256i c = _mm256_cvtepu8_epi16(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k)));
    const __m256i t = _mm256_cvtepu8_epi16(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k + 1)));
    const __m256i row = _mm256_mullo_epi16(
        _mm256_sub_epi16(
            r.flip != 0 ? _mm256_xor_si256(c, lanes_of(r.flip)) : c,
            lanes_of(r.lead_lo)),
        lanes_of(r.row_length));
    const __m256i gap = _mm256_and_si256(
        _mm256_cmpgt_epi16(t, lanes_of(r.gap_after)), lanes_of(r.gap_length));
    _mm256_store_si256(
        reinterpret_cast<__m256i*>(positions + k),
        _mm256_add_epi16(
            row,
            _mm256_sub_epi16(_mm256_sub_epi16(t, lanes_of(r.trail_lo)), gap)));
  }
}

constexpr bool KERNEL_HAS_POPCNT = true;

#include "convert/kernels/block_driver.h"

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

}  // namespace

BlocksFn avx2_blocks(unsigned direction, bool crlf, bool count) {
  return direction_blocks(direction, crlf, count);
}

// The reading rules, after memchr has found the first 0x1A: 32 bytes at a
// time, stored as they stand where they hold no CR, else packed 8 at a time
// with a byte shuffle. Every store ends at or before the end of the bytes
// already read, so the packing can be done in place.
unsigned char* avx2_reading_rules(unsigned char* p, unsigned char* end,
                                  bool* stopped) {
  void* eof = std::memchr(p, 26, static_cast<std::size_t>(end - p));
  if (eof != nullptr) {
    end = static_cast<unsigned char*>(eof);
    *stopped = true;
  }
  const __m256i crs = bytes_of(13);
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

}  // namespace zanver

#endif
