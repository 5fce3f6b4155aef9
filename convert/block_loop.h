#ifndef ZANVER_CONVERT_BLOCK_LOOP_H
#define ZANVER_CONVERT_BLOCK_LOOP_H

// The converters' unpaged loop, a block of 64 bytes at a time, and the
// byte classes of a block at once: bit k of a mask stands for the byte at
// p + k. With SSE2 (every x86-64 build) or NEON (every AArch64 build) 16
// bytes are tested at a time; elsewhere, or with ZANVER_SIMD_NONE defined
// (CMake: -DZANVER_SIMD=NONE), one byte at a time. All give the same
// masks.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <type_traits>

#include "convert/convert_settings.h"
#include "tables/code_cell.h"

#if defined(__SSE2__) && !defined(ZANVER_SIMD_NONE)
#include <emmintrin.h>
#elif defined(__aarch64__) && defined(__ARM_NEON) && !defined(ZANVER_SIMD_NONE)
#include <arm_neon.h>
#define ZANVER_NEON_BYTES 1
#endif

namespace zanver {

constexpr std::size_t BLOCK_BYTES = 64;

// 16 bytes, and the byte-wise tests the Blocks records' masks are made of:
// a test gives 0xFF in each byte where it holds and 0 elsewhere.
#if defined(__SSE2__) && !defined(ZANVER_SIMD_NONE)
struct Bytes16 {
  __m128i v;
};
inline Bytes16 load_bytes16(const unsigned char* p) {
  return {_mm_loadu_si128(reinterpret_cast<const __m128i*>(p))};
}
// lo <= b <= hi (lo <= hi <= 0xFF, and not both 0 and 0xFF).
inline Bytes16 bytes_in_range(Bytes16 b, unsigned lo, unsigned hi) {
  // b - lo + 0x80 (mod 256), as a signed byte, is at most hi - lo - 0x80
  // exactly for b in lo..hi.
  const __m128i shift = _mm_set1_epi8(static_cast<char>(0x80u - lo));
  const __m128i above = _mm_set1_epi8(static_cast<char>(hi - lo - 0x7Fu));
  return {_mm_cmpgt_epi8(above, _mm_add_epi8(b.v, shift))};
}
inline Bytes16 bytes_equal(Bytes16 b, unsigned x) {
  return {_mm_cmpeq_epi8(b.v, _mm_set1_epi8(static_cast<char>(x)))};
}
inline Bytes16 bytes_xor(Bytes16 b, unsigned x) {
  return {_mm_xor_si128(b.v, _mm_set1_epi8(static_cast<char>(x)))};
}
inline Bytes16 bytes_or(Bytes16 a, Bytes16 b) {
  return {_mm_or_si128(a.v, b.v)};
}
// a and not b.
inline Bytes16 bytes_and_not(Bytes16 a, Bytes16 b) {
  return {_mm_andnot_si128(b.v, a.v)};
}
inline Bytes16 no_bytes() { return {_mm_setzero_si128()}; }
// Bit k: the test held for byte k.
inline unsigned bytes_bits(Bytes16 m) {
  return static_cast<unsigned>(_mm_movemask_epi8(m.v));
}
#elif defined(ZANVER_NEON_BYTES)
struct Bytes16 {
  uint8x16_t v;
};
inline Bytes16 load_bytes16(const unsigned char* p) { return {vld1q_u8(p)}; }
// lo <= b <= hi: b - lo (mod 256) is at most hi - lo.
inline Bytes16 bytes_in_range(Bytes16 b, unsigned lo, unsigned hi) {
  return {vcleq_u8(vsubq_u8(b.v, vdupq_n_u8(static_cast<std::uint8_t>(lo))),
                   vdupq_n_u8(static_cast<std::uint8_t>(hi - lo)))};
}
inline Bytes16 bytes_equal(Bytes16 b, unsigned x) {
  return {vceqq_u8(b.v, vdupq_n_u8(static_cast<std::uint8_t>(x)))};
}
inline Bytes16 bytes_xor(Bytes16 b, unsigned x) {
  return {veorq_u8(b.v, vdupq_n_u8(static_cast<std::uint8_t>(x)))};
}
inline Bytes16 bytes_or(Bytes16 a, Bytes16 b) { return {vorrq_u8(a.v, b.v)}; }
// a and not b.
inline Bytes16 bytes_and_not(Bytes16 a, Bytes16 b) {
  return {vbicq_u8(a.v, b.v)};
}
inline Bytes16 no_bytes() { return {vdupq_n_u8(0)}; }
// Bit k: the test held for byte k. Each byte keeps its bit's weight within
// its half, and each half adds up to its 8 bits.
inline unsigned bytes_bits(Bytes16 m) {
  static const std::uint8_t weights[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                           1, 2, 4, 8, 16, 32, 64, 128};
  const uint8x16_t w = vandq_u8(m.v, vld1q_u8(weights));
  return unsigned{vaddv_u8(vget_low_u8(w))} |
         unsigned{vaddv_u8(vget_high_u8(w))} << 8;
}
#else
struct Bytes16 {
  unsigned char b[16];
};
template <class F>
inline Bytes16 bytes_each(Bytes16 a, F f) {
  Bytes16 r;
  for (std::size_t k = 0; k < 16; ++k) {
    r.b[k] = f(a.b[k]) ? 0xFF : 0;
  }
  return r;
}
inline Bytes16 load_bytes16(const unsigned char* p) {
  Bytes16 r;
  std::memcpy(r.b, p, 16);
  return r;
}
inline Bytes16 bytes_in_range(Bytes16 b, unsigned lo, unsigned hi) {
  return bytes_each(b, [=](unsigned c) { return c >= lo && c <= hi; });
}
inline Bytes16 bytes_equal(Bytes16 b, unsigned x) {
  return bytes_each(b, [=](unsigned c) { return c == x; });
}
inline Bytes16 bytes_xor(Bytes16 b, unsigned x) {
  Bytes16 r;
  for (std::size_t k = 0; k < 16; ++k) {
    r.b[k] = static_cast<unsigned char>(b.b[k] ^ x);
  }
  return r;
}
inline Bytes16 bytes_or(Bytes16 a, Bytes16 b) {
  Bytes16 r;
  for (std::size_t k = 0; k < 16; ++k) {
    r.b[k] = static_cast<unsigned char>(a.b[k] | b.b[k]);
  }
  return r;
}
inline Bytes16 bytes_and_not(Bytes16 a, Bytes16 b) {
  Bytes16 r;
  for (std::size_t k = 0; k < 16; ++k) {
    r.b[k] = static_cast<unsigned char>(a.b[k] & ~b.b[k]);
  }
  return r;
}
inline Bytes16 no_bytes() { return Bytes16{}; }
inline unsigned bytes_bits(Bytes16 m) {
  unsigned bits = 0;
  for (unsigned k = 0; k < 16; ++k) bits |= (unsigned{m.b[k]} >> 7) << k;
  return bits;
}
#endif

// What convert_blocks needs to know of a block: bit k of each mask stands
// for the byte at p + k.
struct BlockMasks {
  std::uint64_t leads;   // lead bytes
  std::uint64_t trails;  // valid trail bytes
  std::uint64_t lfs;     // LFs (each is written as CR LF, wherever it is)
  std::uint64_t slow;    // lead bytes whose pairs put_slow_cell writes,
                         // and single bytes that put_wide_single writes
};

// The same tests for 16 bytes.
struct ByteClasses {
  Bytes16 leads;
  Bytes16 trails;
  Bytes16 lfs;
  Bytes16 slow;
};

// The masks of the 64 bytes at p, from classify(Bytes16) -> ByteClasses
// applied to each 16 of them.
template <class Classify>
inline BlockMasks block_masks(const unsigned char* p, Classify classify) {
  BlockMasks m{0, 0, 0, 0};
  for (unsigned k = 0; k < BLOCK_BYTES; k += 16) {
    const ByteClasses c = classify(load_bytes16(p + k));
    m.leads |= std::uint64_t{bytes_bits(c.leads)} << k;
    m.trails |= std::uint64_t{bytes_bits(c.trails)} << k;
    m.lfs |= std::uint64_t{bytes_bits(c.lfs)} << k;
    m.slow |= std::uint64_t{bytes_bits(c.slow)} << k;
  }
  return m;
}

// Where the pairs of a block start, when a character starts at bit 0: a
// lead byte where a character starts takes the byte after it along, and
// the byte after any other byte starts a character. In a run of lead bytes
// the pairs therefore start at the run's first byte and every second byte
// after it; a run begins after a byte that is not a lead byte. Adding the
// first bits of the runs that begin at even bits carries through those
// runs and clears them, which parts the runs by the parity of their
// beginning without a loop.
inline std::uint64_t pair_starts(std::uint64_t leads) {
  constexpr std::uint64_t EVEN_BITS = 0x5555555555555555u;
  const std::uint64_t run_begins = leads & ~(leads << 1);
  const std::uint64_t odd_runs = (leads + (run_begins & EVEN_BITS)) & leads;
  const std::uint64_t even_runs = leads & ~odd_runs;
  return (even_runs & EVEN_BITS) | (odd_runs & ~EVEN_BITS);
}

// A sum of tally bits (RunCell) into t. Each field but the last holds at
// most 63.
inline void tally_kinds(Tally* t, std::uint64_t sum) {
  t->folded += sum & 63;
  t->unmapped += (sum >> 6) & 63;
  t->user += sum >> 12;
}

// Writes with blocks.put_slow_cell the cells of the pairs that start at
// the set bits of slow_pairs, each at q + k for the pair at p + k; returns
// the sum of their tally bits.
template <class Blocks>
inline std::uint64_t store_slow_pairs(const Blocks& blocks,
                                      const unsigned char* p, unsigned char* q,
                                      std::uint64_t slow_pairs) {
  std::uint64_t kinds = 0;
  for (std::uint64_t left = slow_pairs; left != 0; left &= left - 1) {
    const std::size_t k = static_cast<unsigned>(__builtin_ctzll(left));
    kinds += blocks.put_slow_cell(p[k], p[k + 1], q + k);
  }
  return kinds;
}

// Writes the cells of the pairs that start at the set bits of pairs, each
// at q + k for the pair at p + k: blocks.put_cell for those not in slow,
// blocks.put_slow_cell for those in it. Returns the sum of their tally
// bits.
template <class Blocks>
inline std::uint64_t store_pairs(const Blocks& blocks, const unsigned char* p,
                                 unsigned char* q, std::uint64_t pairs,
                                 std::uint64_t slow) {
  std::uint64_t kinds = 0;
  for (std::uint64_t left = pairs & ~slow; left != 0; left &= left - 1) {
    const std::size_t k = static_cast<unsigned>(__builtin_ctzll(left));
    kinds += blocks.put_cell(p[k], p[k + 1], q + k);
  }
  return kinds + store_slow_pairs(blocks, p, q, pairs & slow);
}

// The set bits of x: the instruction where the build has it, else without
// a call into the compiler's library.
inline unsigned bit_count(std::uint64_t x) {
#if defined(__POPCNT__)
  return static_cast<unsigned>(__builtin_popcountll(x));
#else
  x -= (x >> 1) & 0x5555555555555555u;
  x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
  x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
  return static_cast<unsigned>((x * 0x0101010101010101u) >> 56);
#endif
}

// The pairs of a block that start at the bits of starts (bit 63 one that
// the next block takes) and have no valid trail byte, those of pairs
// having one. Rare in text: counted only when there are some.
inline std::uint64_t invalid_pairs(std::uint64_t starts, std::uint64_t pairs) {
  return starts & ~(std::uint64_t{1} << 63) & ~pairs;
}

// The units of the blocks a loop has converted whole, counted in
// registers and added to a Tally once the loop is done.
struct BlockTally {
  std::uint64_t units = 0;
  std::uint64_t valid = 0;    // pairs with a valid trail byte
  std::uint64_t invalid = 0;  // pairs without one
  // A block of length bytes with valid pairs with a valid trail byte and
  // invalid ones without.
  void add(std::size_t length, unsigned valid_pairs, unsigned invalid_pairs) {
    valid += valid_pairs;
    invalid += invalid_pairs;
    units += length - valid_pairs - invalid_pairs;
  }
  void into(Tally* t) const {
    t->characters += units;
    t->tabled += valid;
    t->invalid += invalid;
  }
};

// The units of a block of length bytes whose pairs start at the set bits of
// starts, those at the bits of pairs with a valid trail byte, into whole;
// kinds, the sum of their cells' tally bits, into blocks.tally.
template <class Blocks>
inline void count_block(const Blocks& blocks, BlockTally* whole,
                        std::uint64_t kinds, std::uint64_t starts,
                        std::uint64_t pairs, std::size_t length) {
  if (kinds != 0) tally_kinds(blocks.tally, kinds);
  const std::uint64_t bad = invalid_pairs(starts, pairs);
  whole->add(length, bit_count(pairs), bad != 0 ? bit_count(bad) : 0);
}

// Writes made, a block's output without the CRs of its LFs, at o with a CR
// before each LF at the set bits of lfs (none at bit 63 of a block of 63
// bytes); returns the number of CRs. made holds 64 more bytes after the
// block's, which the copy from an LF reads on.
inline std::size_t put_with_crs(unsigned char* o, const unsigned char* made,
                                std::uint64_t lfs) {
  std::memcpy(o, made, BLOCK_BYTES);
  std::size_t crs = 0;
  for (; lfs != 0; lfs &= lfs - 1) {
    const unsigned k = static_cast<unsigned>(__builtin_ctzll(lfs));
    o[k + crs] = 13;
    ++crs;
    std::memcpy(o + k + crs, made + k, BLOCK_BYTES);
  }
  return crs;
}

// Whether a Blocks record (or a Code of char_step.h) has single bytes
// written as two bytes (is_wide_single), such as the half-width katakana of
// SJIS.
template <class Blocks, class = void>
struct HasWideSingles : std::false_type {};
template <class Blocks>
struct HasWideSingles<Blocks, std::void_t<decltype(&Blocks::is_wide_single)>>
    : std::true_type {};

// One character at p into o, with a branch for each case, and into
// tally; p[1] may be read. Returns the new output position and moves p
// past the character.
template <class Blocks>
unsigned char* convert_step(const Blocks& blocks, const unsigned char*& p,
                            unsigned char* o) {
  const unsigned char c = p[0];
  if constexpr (HasWideSingles<Blocks>::value) {
    if (Blocks::is_wide_single(c)) {
      unsigned char kind = 0;
      p += blocks.put_wide_single(p, o, &kind);
      if constexpr (Blocks::COUNT) tally_unit(blocks.tally, kind);
      return o + 2;
    }
  }
  if (!Blocks::is_lead(c)) {
    if (Blocks::CR_LF && c == 10) *o++ = 13;
    *o++ = c;
    p += 1;
    if constexpr (Blocks::COUNT) ++blocks.tally->characters;
    return o;
  }
  const unsigned char t = p[1];
  p += 2;
  if (!Blocks::is_trail(t)) {
    *o++ = c;
    if (Blocks::CR_LF && t == 10) *o++ = 13;
    *o++ = t;
    if constexpr (Blocks::COUNT) tally_unit(blocks.tally, UNIT_INVALID);
    return o;
  }
  const std::uint32_t bits = Blocks::is_slow_lead(c)
                                 ? blocks.put_slow_cell(c, t, o)
                                 : blocks.put_cell(c, t, o);
  if constexpr (Blocks::COUNT) {
    ++blocks.tally->characters;
    ++blocks.tally->tabled;
    tally_kinds(blocks.tally, bits);
  }
  return o + 2;
}

// True when a single byte that is written as two bytes starts a character
// of the block (or is taken along by one): the slow bytes that are neither
// lead bytes nor the second byte of a pair.
inline bool has_wide_singles(const BlockMasks& m, std::uint64_t starts) {
  return (m.slow & ~m.leads & ~(starts << 1)) != 0;
}

// The characters of a block that starts at p, one at a time through
// convert_step, up to the first that ends at or after p + length; p[length
// + 1] may be read.
template <class Blocks>
unsigned char* convert_block_by_steps(const Blocks& blocks,
                                      const unsigned char*& p,
                                      std::size_t length, unsigned char* o) {
  const unsigned char* const stop = p + length;
  while (p < stop) o = convert_step(blocks, p, o);
  return o;
}

// The characters of [p, end) without the pager, from p into o; end[0] may
// be read, and o must have room for 2 bytes per byte of [p, end]. Returns
// the new output position; p is moved past the last character converted,
// which may end at end + 1. Blocks (a code's block-loop record) gives:
//   static BlockMasks masks(const unsigned char* block)
//                                                    for 64 bytes;
//   std::uint32_t put_cell(unsigned c, unsigned t, unsigned char* o)
//                                                    writes at o the 2
//                                                    bytes of a valid pair
//                                                    whose lead byte is not
//                                                    slow, and returns the
//                                                    cell's tally bits
//                                                    (RunCell);
//   std::uint32_t put_slow_cell(unsigned c, unsigned t, unsigned char* o)
//                                                    the same, when it is;
//   static constexpr bool COUNT                      whether the units are
//                                                    counted,
//   Tally* tally                                     and where (null
//                                                    without COUNT);
//   static bool is_lead(unsigned c), is_trail(unsigned t),
//     is_slow_lead(unsigned c)                       for convert_step;
//   static constexpr bool CR_LF                      whether an LF is
//                                                    written as CR LF
//                                                    (without it, masks()
//                                                    gives no LFs);
// and where the code has single bytes written as two bytes:
//   static bool is_wide_single(unsigned c)
//   std::size_t put_wide_single(const unsigned char* p, unsigned char* o,
//                               unsigned char* kind)
//                                                    writes at o the 2
//                                                    bytes for the single
//                                                    byte p[0], which may
//                                                    take p[1] along, and
//                                                    their kind; returns 1
//                                                    or 2, the bytes taken.
// Those single bytes are in the slow mask too; a block where one of them
// starts a character goes through convert_step.
//
// A block of 64 bytes at a time, from a place where a character starts:
// its bytes are copied as they stand into made, which is what every
// single byte and every lead byte with an invalid trail byte writes, and
// the cells of the valid pairs are written over their two bytes there.
// made goes to the output; at each LF a CR is written and the rest of made
// copied again one byte further on, so that the pairs take one loop
// whatever the LFs between them. A pair that starts at the block's last
// byte is left to the next block, which starts there. Only the loops over
// the set bits branch, and the bytes of the text decide nothing else. The
// last bytes of the run, fewer than two blocks, go through convert_step.
template <class Blocks>
unsigned char* convert_blocks(const Blocks& blocks, const unsigned char*& p_ref,
                              const unsigned char* const end,
                              unsigned char* o) {
  const unsigned char* p = p_ref;
  BlockTally whole;
  // The block's output without the CRs, and after it the 64 bytes after
  // the block (what a copy from an LF at byte 63 reads on).
  alignas(16) unsigned char made[2 * BLOCK_BYTES];
  while (static_cast<std::size_t>(end - p) >= 2 * BLOCK_BYTES) {
    const BlockMasks m = Blocks::masks(p);
    const std::uint64_t starts = pair_starts(m.leads);
    const std::size_t length = BLOCK_BYTES - (starts >> 63);
    if (has_wide_singles(m, starts)) {
      o = convert_block_by_steps(blocks, p, length, o);
      continue;
    }
    // trails >> 1 has no bit 63: a pair from byte 63 is not written here.
    const std::uint64_t pairs = starts & (m.trails >> 1);
    std::memcpy(made, p, 2 * BLOCK_BYTES);
    const std::uint64_t kinds = store_pairs(blocks, p, made, pairs, m.slow);
    if constexpr (Blocks::COUNT) {
      count_block(blocks, &whole, kinds, starts, pairs, length);
    }
    // The last byte of a block of 63 is the next block's first: no LF.
    const std::size_t crs = put_with_crs(o, made, m.lfs);
    p += length;
    o += length + crs;
  }
  while (p < end) o = convert_step(blocks, p, o);
  if constexpr (Blocks::COUNT) whole.into(blocks.tally);
  p_ref = p;
  return o;
}

}  // namespace zanver

#endif
