#ifndef ZANVER_CONVERT_BLOCK_LOOP_AVX512_H
#define ZANVER_CONVERT_BLOCK_LOOP_AVX512_H

// The unpaged loop with AVX-512 where the processor has it
// (convert/cpu_features.h): a block of 64 bytes is tested in one step, the
// lead and trail bytes of its pairs are packed together, their cells are
// gathered from the run's table in two steps, and spread back to where the
// pairs were; the CRs before the LFs go in the same way. It writes exactly
// what convert_blocks writes.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/block_loop.h"
#include "convert/cpu_features.h"

namespace zanver {

#if ZANVER_WIDE_BLOCKS

// Bit k: lo <= v[k] <= hi.
ZANVER_WIDE_TARGET inline std::uint64_t wide_in_range(__m512i v, unsigned lo,
                                                      unsigned hi) {
  return _mm512_cmple_epu8_mask(
      _mm512_sub_epi8(v, _mm512_set1_epi8(static_cast<char>(lo))),
      _mm512_set1_epi8(static_cast<char>(hi - lo)));
}
ZANVER_WIDE_TARGET inline std::uint64_t wide_equal(__m512i v, unsigned x) {
  return _mm512_cmpeq_epi8_mask(v, _mm512_set1_epi8(static_cast<char>(x)));
}

// The block's 64 output bytes without the LFs' CRs and the slow pairs: v
// (the block) with the cells of the pairs at the set bits of pairs written
// over their two bytes. w is the block one byte on: w[k] is v[k + 1]. The
// Blocks gives the cells' positions in cells, 32 at a time, as 16-bit
// numbers, from the lead and trail bytes as 16-bit numbers:
//   static __m512i wide_positions(__m512i leads, __m512i trails)
// Each RunCell is read whole, its tally bits with its bytes: those of the
// pairs that are not in slow are added to the 32 lanes of *sums (a pair's
// lane is its place among the block's pairs).
template <class Blocks>
ZANVER_WIDE_TARGET inline __m512i wide_cells(const Blocks& blocks, __m512i v,
                                             __m512i w, std::uint64_t pairs,
                                             std::uint64_t slow,
                                             __m512i sums[2]) {
  // At most 32 pairs: no two start side by side, and none at byte 63.
  const __m512i leads = _mm512_maskz_compress_epi8(pairs, v);
  const __m512i trails = _mm512_maskz_compress_epi8(pairs, w);
  const __m512i positions = Blocks::wide_positions(
      _mm512_cvtepu8_epi16(_mm512_castsi512_si256(leads)),
      _mm512_cvtepu8_epi16(_mm512_castsi512_si256(trails)));
  const unsigned count = static_cast<unsigned>(__builtin_popcountll(pairs));
  const std::uint32_t live =
      count >= 32 ? 0xFFFFFFFFu : (std::uint32_t{1} << count) - 1;
  const __m512i low = _mm512_mask_i32gather_epi32(
      _mm512_setzero_si512(), static_cast<__mmask16>(live),
      _mm512_cvtepu16_epi32(_mm512_castsi512_si256(positions)), blocks.cells,
      4);
  const __m512i high = _mm512_mask_i32gather_epi32(
      _mm512_setzero_si512(), static_cast<__mmask16>(live >> 16),
      _mm512_cvtepu16_epi32(_mm512_extracti64x4_epi64(positions, 1)),
      blocks.cells, 4);
  if constexpr (Blocks::COUNT) {
    const std::uint64_t counted = live & ~_pext_u64(slow, pairs);
    sums[0] = _mm512_add_epi32(
        sums[0],
        _mm512_maskz_srli_epi32(static_cast<__mmask16>(counted), low, 16));
    sums[1] = _mm512_add_epi32(
        sums[1], _mm512_maskz_srli_epi32(static_cast<__mmask16>(counted >> 16),
                                         high, 16));
  }
  // The 32 cells as 16-bit numbers, first byte low: then their first and
  // their second bytes, each to where it is written.
  const __m512i cells =
      _mm512_inserti64x4(_mm512_castsi256_si512(_mm512_cvtepi32_epi16(low)),
                         _mm512_cvtepi32_epi16(high), 1);
  const __m256i firsts = _mm512_cvtepi16_epi8(cells);
  const __m256i seconds = _mm512_cvtepi16_epi8(_mm512_srli_epi16(cells, 8));
  const __m512i out =
      _mm512_mask_expand_epi8(v, pairs, _mm512_castsi256_si512(firsts));
  return _mm512_mask_expand_epi8(out, pairs << 1,
                                 _mm512_castsi256_si512(seconds));
}

// Where the bytes of a block go once a CR is written before each LF: bit s
// of the 128-bit result (low 64 bits in *first, high in *second) is set
// when output byte s is a byte of the block, clear when it is a CR (or
// past the end). Every byte of the block takes two bits, a CR's and its
// own, of which the CR's is kept only for an LF; the kept bits, packed
// together in order, are the output bytes, and those that were a byte's
// own are the bytes of the block. Each half of the block at once.
ZANVER_WIDE_TARGET inline void wide_output_bytes(std::uint64_t lfs,
                                                 std::uint64_t* first,
                                                 std::uint64_t* second) {
  constexpr std::uint64_t CR_BITS = 0x5555555555555555u;
  constexpr std::uint64_t OWN_BITS = ~CR_BITS;
  const std::uint64_t low =
      _pext_u64(OWN_BITS, _pdep_u64(lfs & 0xFFFFFFFFu, CR_BITS) | OWN_BITS);
  const std::uint64_t high =
      _pext_u64(OWN_BITS, _pdep_u64(lfs >> 32, CR_BITS) | OWN_BITS);
  // The low half's bits: 32, and one more for each of its LFs.
  const unsigned low_length =
      32 + static_cast<unsigned>(__builtin_popcountll(lfs & 0xFFFFFFFFu));
  if (low_length < 64) {
    *first = low | (high << low_length);
    *second = high >> (64 - low_length);
  } else {
    *first = low;
    *second = high;
  }
}

// convert_blocks with the wide step; Blocks gives, besides what
// convert_blocks needs and wide_positions:
//   static BlockMasks wide_masks(__m512i block)
//   const RunCell* cells                       the run's table
// The LFs' CRs go in with two byte expands, so that a block with LFs takes
// the same steps as one without.

// The lanes' sums of tally bits into t; each lane has at most one pair of
// each block, so 63 blocks fit in its fields.
constexpr unsigned WIDE_SUM_BLOCKS = 63;
ZANVER_WIDE_TARGET inline void wide_tally(Tally* t, __m512i sums[2]) {
  alignas(64) std::uint32_t lanes[32];
  _mm512_store_si512(lanes, sums[0]);
  _mm512_store_si512(lanes + 16, sums[1]);
  for (const std::uint32_t lane : lanes) tally_kinds(t, lane);
  sums[0] = _mm512_setzero_si512();
  sums[1] = _mm512_setzero_si512();
}
template <class Blocks>
ZANVER_WIDE_TARGET unsigned char* convert_blocks_wide(
    const Blocks& blocks, const unsigned char*& p_ref,
    const unsigned char* const end, unsigned char* o) {
  const unsigned char* p = p_ref;
  BlockTally whole;
  __m512i sums[2] = {_mm512_setzero_si512(), _mm512_setzero_si512()};
  unsigned summed = 0;
  const __m512i crs = _mm512_set1_epi8(13);
  // The output of a block with slow pairs is made here first.
  alignas(64) unsigned char made[BLOCK_BYTES];
  while (static_cast<std::size_t>(end - p) >= 2 * BLOCK_BYTES) {
    const __m512i v = _mm512_loadu_si512(p);
    const BlockMasks m = Blocks::wide_masks(v);
    const std::uint64_t starts = pair_starts(m.leads);
    const std::size_t length = BLOCK_BYTES - (starts >> 63);
    if (has_wide_singles(m, starts)) {
      o = convert_block_by_steps(blocks, p, length, o);
      continue;
    }
    const std::uint64_t pairs = starts & (m.trails >> 1);
    const std::uint64_t slow = pairs & m.slow;
    if constexpr (Blocks::COUNT) {
      const std::uint64_t bad = invalid_pairs(starts, pairs);
      whole.add(
          length, static_cast<unsigned>(__builtin_popcountll(pairs)),
          bad != 0 ? static_cast<unsigned>(__builtin_popcountll(bad)) : 0);
    }
    __m512i out =
        wide_cells(blocks, v, _mm512_loadu_si512(p + 1), pairs, slow, sums);
    if constexpr (Blocks::COUNT) {
      if (++summed == WIDE_SUM_BLOCKS) {
        wide_tally(blocks.tally, sums);
        summed = 0;
      }
    }
    if (slow != 0) {
      _mm512_store_si512(made, out);
      const std::uint64_t kinds = store_slow_pairs(blocks, p, made, slow);
      if constexpr (Blocks::COUNT) tally_kinds(blocks.tally, kinds);
      out = _mm512_load_si512(made);
    }
    std::uint64_t first;
    std::uint64_t second;
    wide_output_bytes(m.lfs, &first, &second);
    // The output: 64 bytes, then as many more as there are LFs. The bytes
    // of the block that the first 64 take, then the rest.
    const unsigned taken = static_cast<unsigned>(__builtin_popcountll(first));
    const __m512i rest = _mm512_maskz_compress_epi8(
        taken < 64 ? ~std::uint64_t{0} << taken : 0, out);
    _mm512_storeu_si512(o, _mm512_mask_expand_epi8(crs, first, out));
    _mm512_storeu_si512(o + BLOCK_BYTES,
                        _mm512_mask_expand_epi8(crs, second, rest));
    p += length;
    o += length + static_cast<unsigned>(__builtin_popcountll(m.lfs));
  }
  if constexpr (Blocks::COUNT) {
    wide_tally(blocks.tally, sums);
    whole.into(blocks.tally);
  }
  p_ref = p;
  return convert_blocks(blocks, p_ref, end, o);
}

#else

template <class Blocks>
unsigned char* convert_blocks_wide(const Blocks& blocks,
                                   const unsigned char*& p_ref,
                                   const unsigned char* const end,
                                   unsigned char* o) {
  return convert_blocks(blocks, p_ref, end, o);
}

#endif

}  // namespace zanver

#endif
