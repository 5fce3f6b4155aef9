#ifndef ZANVER_CONVERT_BLOCK_LOOP_AVX2_H
#define ZANVER_CONVERT_BLOCK_LOOP_AVX2_H

// The unpaged loop with AVX2 where the processor has it
// (convert/cpu_features.h): the blocks of convert_blocks, each tested in
// two halves of 32 bytes, and the cells' positions in the run's table
// computed for all 64 bytes at once, 16 at a time, so that a pair costs
// one read of its position and one of its cell. The cells are read one by
// one rather than gathered: most bytes of real text are pairs, and on
// common AVX2 processors a gather of 8 cells costs more than 8 reads. It
// writes exactly what convert_blocks writes.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/block_loop.h"
#include "convert/cpu_features.h"

namespace zanver {

#if ZANVER_AVX2_BLOCKS

// 0xFF in each byte where lo <= v[k] <= hi, else 0.
ZANVER_AVX2_TARGET inline __m256i avx2_in_range(__m256i v, unsigned lo,
                                                unsigned hi) {
  const __m256i x = _mm256_sub_epi8(v, _mm256_set1_epi8(static_cast<char>(lo)));
  return _mm256_cmpeq_epi8(
      _mm256_min_epu8(x, _mm256_set1_epi8(static_cast<char>(hi - lo))), x);
}
ZANVER_AVX2_TARGET inline __m256i avx2_equal(__m256i v, unsigned x) {
  return _mm256_cmpeq_epi8(v, _mm256_set1_epi8(static_cast<char>(x)));
}
ZANVER_AVX2_TARGET inline __m256i avx2_xor(__m256i v, unsigned x) {
  return _mm256_xor_si256(v, _mm256_set1_epi8(static_cast<char>(x)));
}
// 0xFFFF in each 16-bit lane where a[k] > b, else 0 (a[k] and b below
// 0x8000).
ZANVER_AVX2_TARGET inline __m256i avx2_above16(__m256i a, unsigned b) {
  return _mm256_cmpgt_epi16(a, _mm256_set1_epi16(static_cast<short>(b)));
}
ZANVER_AVX2_TARGET inline __m256i avx2_set16(unsigned x) {
  return _mm256_set1_epi16(static_cast<short>(x));
}

// The byte classes of 32 bytes, as a Blocks record's avx2_classes gives
// them: 0xFF in each byte of the class.
struct Avx2Classes {
  __m256i leads;
  __m256i trails;
  __m256i lfs;
  __m256i slow;
};

// Bit k of the 64: byte k of low, then of high, is 0xFF.
ZANVER_AVX2_TARGET inline std::uint64_t avx2_bits(__m256i low, __m256i high) {
  return std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(low))} |
         std::uint64_t{static_cast<std::uint32_t>(_mm256_movemask_epi8(high))}
             << 32;
}

// The masks of the 64 bytes at p, from Blocks::avx2_classes(__m256i).
template <class Blocks>
ZANVER_AVX2_TARGET inline BlockMasks avx2_masks(const unsigned char* p) {
  const Avx2Classes low = Blocks::avx2_classes(
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p)));
  const Avx2Classes high = Blocks::avx2_classes(
      _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + 32)));
  return {avx2_bits(low.leads, high.leads), avx2_bits(low.trails, high.trails),
          avx2_bits(low.lfs, high.lfs), avx2_bits(low.slow, high.slow)};
}

// At positions[k], for k = 0..63, the position in the run's table of the
// pair p[k], p[k + 1], as Blocks::avx2_positions(leads, trails) gives it
// from 16 lead and trail bytes as 16-bit numbers; meaningful only where a
// pair of a lead and a trail byte whose lead byte is not slow starts.
// p[64] is read.
template <class Blocks>
ZANVER_AVX2_TARGET inline void avx2_block_positions(
    const unsigned char* p, std::uint16_t positions[BLOCK_BYTES]) {
  for (unsigned k = 0; k < BLOCK_BYTES; k += 16) {
    const __m256i leads = _mm256_cvtepu8_epi16(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k)));
    const __m256i trails = _mm256_cvtepu8_epi16(
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k + 1)));
    _mm256_store_si256(reinterpret_cast<__m256i*>(positions + k),
                       Blocks::avx2_positions(leads, trails));
  }
}

// Writes the cells of the pairs that start at the set bits of pairs, each
// at o + where[k] for the pair at bit k, from cells at positions[k];
// returns the sum of their tally bits.
inline std::uint64_t store_positioned_cells(const RunCell* cells,
                                            const std::uint16_t* positions,
                                            const unsigned char* where,
                                            unsigned char* o,
                                            std::uint64_t pairs) {
  std::uint64_t kinds = 0;
  for (std::uint64_t left = pairs; left != 0; left &= left - 1) {
    const std::size_t k = static_cast<unsigned>(__builtin_ctzll(left));
    kinds += put_run_cell(cells[positions[k]], o + where[k]);
  }
  return kinds;
}

// Copies the block at p to o with a CR before each LF at the set bits of
// lfs (none at bit 63 of a block of 63 bytes), and sets where[k] to the
// place of byte k in what is written: k and the CRs before it. Returns the
// number of CRs. The copy from an LF reads on 64 bytes past it.
ZANVER_AVX2_TARGET inline std::size_t avx2_copy_with_crs(
    unsigned char* o, const unsigned char* p, std::uint64_t lfs,
    unsigned char where[BLOCK_BYTES]) {
  __m256i low = _mm256_setr_epi8(0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13,
                                 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25,
                                 26, 27, 28, 29, 30, 31);
  __m256i high = _mm256_add_epi8(low, _mm256_set1_epi8(32));
  const __m256i low_k = low;
  const __m256i high_k = high;
  std::memcpy(o, p, BLOCK_BYTES);
  std::size_t crs = 0;
  for (; lfs != 0; lfs &= lfs - 1) {
    const unsigned k = static_cast<unsigned>(__builtin_ctzll(lfs));
    o[k + crs] = 13;
    ++crs;
    std::memcpy(o + k + crs, p + k, BLOCK_BYTES);
    // Each byte after the LF one place on (0xFF is -1).
    const __m256i at = _mm256_set1_epi8(static_cast<char>(k));
    low = _mm256_sub_epi8(low, _mm256_cmpgt_epi8(low_k, at));
    high = _mm256_sub_epi8(high, _mm256_cmpgt_epi8(high_k, at));
  }
  _mm256_store_si256(reinterpret_cast<__m256i*>(where), low);
  _mm256_store_si256(reinterpret_cast<__m256i*>(where + 32), high);
  return crs;
}

// Writes with blocks.put_slow_cell the cells of the pairs at the set bits
// of slow_pairs, each at o + where[k] for the pair at bit k; returns the sum
// of their tally bits.
template <class Blocks>
inline std::uint64_t store_slow_pairs_at(const Blocks& blocks,
                                         const unsigned char* p,
                                         const unsigned char* where,
                                         unsigned char* o,
                                         std::uint64_t slow_pairs) {
  std::uint64_t kinds = 0;
  for (std::uint64_t left = slow_pairs; left != 0; left &= left - 1) {
    const std::size_t k = static_cast<unsigned>(__builtin_ctzll(left));
    kinds += blocks.put_slow_cell(p[k], p[k + 1], o + where[k]);
  }
  return kinds;
}

// convert_blocks with AVX2; Blocks gives, besides what convert_blocks
// needs:
//   static Avx2Classes avx2_classes(__m256i bytes)
//   static __m256i avx2_positions(__m256i leads, __m256i trails)
//   const RunCell* cells                       the run's table
template <class Blocks>
ZANVER_AVX2_TARGET unsigned char* convert_blocks_avx2(
    const Blocks& blocks, const unsigned char*& p_ref,
    const unsigned char* const end, unsigned char* o) {
  const unsigned char* p = p_ref;
  BlockTally whole;
  alignas(32) std::uint16_t positions[BLOCK_BYTES];
  alignas(32) unsigned char where[BLOCK_BYTES];
  while (static_cast<std::size_t>(end - p) >= 2 * BLOCK_BYTES) {
    const BlockMasks m = avx2_masks<Blocks>(p);
    const std::uint64_t starts = pair_starts(m.leads);
    const std::size_t length = BLOCK_BYTES - (starts >> 63);
    if (has_wide_singles(m, starts)) {
      o = convert_block_by_steps(blocks, p, length, o);
      continue;
    }
    const std::uint64_t pairs = starts & (m.trails >> 1);
    const std::uint64_t slow = pairs & m.slow;
    // The block's bytes as they stand, with the CRs, straight from the
    // input; then the cells over the pairs' bytes. (Nothing written is read
    // back.)
    const std::size_t crs = avx2_copy_with_crs(o, p, m.lfs, where);
    avx2_block_positions<Blocks>(p, positions);
    std::uint64_t kinds = store_positioned_cells(blocks.cells, positions, where,
                                                 o, pairs & ~slow);
    if (slow != 0) kinds += store_slow_pairs_at(blocks, p, where, o, slow);
    if constexpr (Blocks::COUNT) {
      count_block(blocks, &whole, kinds, starts, pairs, length);
    }
    p += length;
    o += length + crs;
  }
  if constexpr (Blocks::COUNT) whole.into(blocks.tally);
  p_ref = p;
  return convert_blocks(blocks, p_ref, end, o);
}

#else

template <class Blocks>
unsigned char* convert_blocks_avx2(const Blocks& blocks,
                                   const unsigned char*& p_ref,
                                   const unsigned char* const end,
                                   unsigned char* o) {
  return convert_blocks(blocks, p_ref, end, o);
}

#endif

}  // namespace zanver

#endif
