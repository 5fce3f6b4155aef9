#ifndef ZANVER_CONVERT_BLOCK_BITS_H
#define ZANVER_CONVERT_BLOCK_BITS_H

// Byte classes of a block of 64 bytes at once, for the converters' unpaged
// loops: bit k of a mask stands for the byte at p + k. With SSE2 (every
// x86-64 build) 16 bytes are compared at a time; elsewhere, or with
// ZANVER_PORTABLE_BLOCK_BITS defined, one byte at a time. Both give the
// same masks.

#include <cstddef>
#include <cstdint>

#if defined(__SSE2__) && !defined(ZANVER_PORTABLE_BLOCK_BITS)
#include <emmintrin.h>
#endif

constexpr std::size_t BLOCK_BYTES = 64;

// Bit k: lo <= p[k] <= hi, for the 64 bytes at p (lo <= hi <= 0xFF, and
// not both 0 and 0xFF).
inline std::uint64_t bits_in_range(const unsigned char* p, unsigned lo,
                                   unsigned hi) {
#if defined(__SSE2__) && !defined(ZANVER_PORTABLE_BLOCK_BITS)
  // b - lo + 0x80 (mod 256), as a signed byte, is at most hi - lo - 0x80
  // exactly for b in lo..hi.
  const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80u - lo));
  const __m128i above = _mm_set1_epi8(static_cast<char>(hi - lo - 0x7Fu));
  std::uint64_t bits = 0;
  for (std::size_t k = 0; k < BLOCK_BYTES; k += 16) {
    const __m128i v =
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
    const __m128i in_range = _mm_cmpgt_epi8(above, _mm_add_epi8(v, shift));
    bits |= std::uint64_t{static_cast<unsigned>(_mm_movemask_epi8(in_range))}
            << k;
  }
  return bits;
#else
  std::uint64_t bits = 0;
  for (std::size_t k = 0; k < BLOCK_BYTES; ++k) {
    bits |= std::uint64_t{p[k] >= lo && p[k] <= hi} << k;
  }
  return bits;
#endif
}

#endif
