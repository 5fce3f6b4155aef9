#ifndef ZANVER_CONVERT_BLOCK_BITS_H
#define ZANVER_CONVERT_BLOCK_BITS_H

// The converters' unpaged loop, a block of 64 bytes at a time, and the
// byte classes of a block at once: bit k of a mask stands for the byte at
// p + k. With SSE2 (every x86-64 build) 16 bytes are compared at a time;
// elsewhere, or with ZANVER_PORTABLE_BLOCK_BITS defined, one byte at a
// time. Both give the same masks.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/code_cell.h"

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

// What convert_blocks needs to know of a block: bit k of leads is set when
// the byte at k starts a pair if a character starts there; bit k of rare
// when a character that starts at k needs the byte-by-byte step (an LF, an
// invalid pair, or whatever else the converter wants to leave to it).
struct BlockMasks {
  std::uint64_t leads;
  std::uint64_t rare;
};

// The characters of [p, end) without the pager, from p into o; end[0] may
// be read, and o must have room for 2 bytes per byte of [p, end]. Returns
// the new output position; p is moved past the last character converted,
// which may end at end + 1. Codec gives, as static functions:
//   BlockMasks masks(const unsigned char* block)     for 64 bytes;
//   CodeCell cell(unsigned c, unsigned t)            what a pair that is not
//                                                    rare writes;
//   unsigned char* step(const unsigned char*& p, unsigned char* o)
//                                                    one character, any.
//
// A block of 64 bytes at a time: first its masks, then a stretch at a
// time:
// - at a pair, the four pairs from there are converted, and the position
//   moves on past those of them that are pairs (1 to 4);
// - at a single byte, eight bytes are copied, and the position moves on
//   past those of them that are single bytes (1 to 8);
// - at a rare place, one character goes through step.
// The number of bytes a stretch takes comes from the masks, so the next
// position does not wait on the bytes or the tables, and only the changes
// between the three cases branch. What a stretch writes past its end is
// garbage, but every byte of it is written again, rightly, by the
// stretches that follow before the output moves past it. Until a rare
// place the output position is the input position plus a fixed distance;
// step may change it (an LF is CR LF), as may the last bytes of the run,
// which go through step too.
template <class Codec>
unsigned char* convert_blocks(const unsigned char*& p_ref,
                              const unsigned char* const end,
                              unsigned char* o) {
  const unsigned char* p = p_ref;
  // A stretch from byte 62 of the block reads 6 bytes beyond it.
  while (static_cast<std::size_t>(end - p) >= BLOCK_BYTES + 8) {
    const BlockMasks m = Codec::masks(p);
    // The block ends before byte 63, whose trail byte is not in the masks:
    // bit 63 of rare and of pair_leads is not used.
    const std::uint64_t pair_leads = m.leads & ~m.rare;
    const std::uint64_t not_single = m.leads | m.rare;
    std::size_t i = 0;
    while (i < BLOCK_BYTES - 1) {
      if (((m.rare >> i) & 1u) != 0) {
        const unsigned char* q = p + i;
        unsigned char* const o_next = Codec::step(q, o + i);
        i = static_cast<std::size_t>(q - p);
        o = o_next - i;
      } else if (((m.leads >> i) & 1u) != 0) {
        for (std::size_t k = i; k < i + 8; k += 2) {
          const CodeCell cell = Codec::cell(p[k], p[k + 1]);
          // Byte by byte: copied as one CodeCell, the compiler builds the
          // two bytes in a register that every pair then waits on.
          o[k] = cell.first;
          o[k + 1] = cell.second;
        }
        // Bits 0, 2, 4 and 6 of pair_leads >> i: pairs; bit 8 stops.
        i += static_cast<std::size_t>(
            __builtin_ctzll((~(pair_leads >> i) & 0x55u) | 0x100u));
      } else {
        std::memcpy(o + i, p + i, 8);
        const std::size_t singles = static_cast<std::size_t>(
            __builtin_ctzll((not_single >> i) | 0x100u));
        i += std::min(singles, BLOCK_BYTES - i);
      }
    }
    p += i;
    o += i;
  }
  while (p < end) o = Codec::step(p, o);
  p_ref = p;
  return o;
}


#endif
