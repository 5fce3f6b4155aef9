// The SSE2 kernel, on every x86-64 processor (and in the WebAssembly
// build, through Emscripten's SSE2 header): the classes of 16 bytes at a
// time by signed compares, the positions of 8 pairs at a time in 16-bit
// lanes. Its reading rules are the portable kernel's (memchr and
// memmove), and in WebAssembly 16 bytes at a time with one byte shuffle.

#include "convert/kernel_choice.h"

#if ZANVER_KERNEL_SSE2

#include <emmintrin.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/kernels/directions.h"
#include "convert/kernels/kernel.h"

#if defined(__wasm_simd128__)
#include <wasm_simd128.h>
#endif

namespace zanver {

namespace {

using Vector = __m128i;

inline __m128i bytes_of(unsigned x) {
  return _mm_set1_epi8(static_cast<char>(x));
}

// 0xFF in each byte where r.lo <= b <= r.hi: b - lo + 0x80 (mod 256), as
// a signed byte, is at most hi - lo - 0x80 exactly for b in lo..hi (one
// compare for a single byte).
inline __m128i in_range(__m128i b, ByteRange r) {
  if (r.lo == r.hi) return _mm_cmpeq_epi8(b, bytes_of(r.lo));
  return _mm_cmpgt_epi8(bytes_of(unsigned{r.hi} - r.lo - 0x7Fu),
                        _mm_add_epi8(b, bytes_of(0x80u - r.lo)));
}

constexpr unsigned VECTOR_BYTES = 16;
inline Vector load_bytes(const unsigned char* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline Vector equal_to(Vector b, unsigned x) {
  return _mm_cmpeq_epi8(b, bytes_of(x));
}
// Bit k: byte k is 0xFF.
inline std::uint64_t vector_bits(Vector m) {
  return static_cast<std::uint32_t>(_mm_movemask_epi8(m));
}
inline Vector no_bytes() { return _mm_setzero_si128(); }
inline Vector flipped(Vector b, unsigned x) {
  return _mm_xor_si128(b, bytes_of(x));
}
inline Vector either(Vector a, Vector b) { return _mm_or_si128(a, b); }
inline Vector but_not(Vector a, Vector b) { return _mm_andnot_si128(b, a); }

inline __m128i lanes_of(unsigned x) {
  return _mm_set1_epi16(static_cast<short>(x));
}

// The rule's positions of 8 pairs, their lead and trail bytes in 16-bit
// lanes.
inline __m128i positions_of(const PositionRule& r, __m128i c, __m128i t) {
  const __m128i row = _mm_mullo_epi16(
      _mm_sub_epi16(r.flip != 0 ? _mm_xor_si128(c, lanes_of(r.flip)) : c,
                    lanes_of(r.lead_lo)),
      lanes_of(r.row_length));
  const __m128i gap = _mm_and_si128(_mm_cmpgt_epi16(t, lanes_of(r.gap_after)),
                                    lanes_of(r.gap_length));
  return _mm_add_epi16(
      row, _mm_sub_epi16(_mm_sub_epi16(t, lanes_of(r.trail_lo)), gap));
}

template <const BlockDirection& D>
inline void block_positions(const unsigned char* p,
                            std::uint16_t positions[BLOCK_BYTES]) {
  constexpr const PositionRule& r = D.positions;
  const __m128i zero = _mm_setzero_si128();
  for (unsigned k = 0; k < BLOCK_BYTES; k += 16) {
    const __m128i c = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    const __m128i t =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k + 1));
    _mm_store_si128(reinterpret_cast<__m128i*>(positions + k),
                    positions_of(r, _mm_unpacklo_epi8(c, zero),
                                 _mm_unpacklo_epi8(t, zero)));
    _mm_store_si128(reinterpret_cast<__m128i*>(positions + k + 8),
                    positions_of(r, _mm_unpackhi_epi8(c, zero),
                                 _mm_unpackhi_epi8(t, zero)));
  }
}

constexpr bool KERNEL_HAS_POPCNT = false;

#include "convert/kernels/block_driver.h"

}  // namespace

BlocksFn sse2_blocks(unsigned direction, bool crlf, bool count) {
  return direction_blocks(direction, crlf, count);
}

#if defined(__wasm_simd128__)
// The reading rules 16 bytes at a time: a piece without a CR or a 0x1A is
// moved whole, one with a single CR moved with the bytes after the CR
// shifted down a place (a byte shuffle), stored never past the bytes just
// read; any other piece a byte at a time.
unsigned char* simd128_reading_rules(unsigned char* p, unsigned char* end,
                                     bool* stopped) {
  const v128_t crs = wasm_i8x16_splat(13);
  const v128_t eofs = wasm_i8x16_splat(26);
  const v128_t lanes =
      wasm_i8x16_make(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15);
  unsigned char* out = p;
  while (p < end) {
    const std::ptrdiff_t left = end - p;
    if (left >= 16) {
      const v128_t v = wasm_v128_load(p);
      const v128_t cr = wasm_i8x16_eq(v, crs);
      const unsigned cr_bits = static_cast<unsigned>(wasm_i8x16_bitmask(cr));
      if (!wasm_v128_any_true(wasm_i8x16_eq(v, eofs)) &&
          (cr_bits & (cr_bits - 1)) == 0) {
        if (cr_bits == 0) {
          wasm_v128_store(out, v);
          out += 16;
        } else {
          // Lanes from the CR's on take the byte one place up.
          const v128_t from = wasm_i8x16_sub(
              lanes,
              wasm_u8x16_ge(lanes, wasm_i8x16_splat(static_cast<std::int8_t>(
                                       __builtin_ctz(cr_bits)))));
          wasm_v128_store(out, wasm_i8x16_swizzle(v, from));
          out += 15;
        }
        p += 16;
        continue;
      }
    }
    for (const unsigned char* stop = p + (left < 16 ? left : 16); p < stop;
         ++p) {
      const unsigned char c = *p;
      if (c == 26) {
        *stopped = true;
        return out;
      }
      *out = c;
      out += c != 13 ? 1 : 0;
    }
  }
  return out;
}
#endif

}  // namespace zanver

#endif
