// The NEON kernel, on every AArch64 processor: the classes of 16 bytes at
// a time by unsigned compares, a class mask from the bytes' bit weights
// added across each half, and the positions of 8 pairs at a time in
// 16-bit lanes. Its reading rules are the portable kernel's.

#include "convert/kernel_choice.h"

#if ZANVER_KERNEL_NEON

#include <arm_neon.h>

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/kernels/directions.h"
#include "convert/kernels/kernel.h"

namespace zanver {

namespace {

using Vector = uint8x16_t;

inline uint8x16_t bytes_of(unsigned x) {
  return vdupq_n_u8(static_cast<std::uint8_t>(x));
}

// 0xFF in each byte where r.lo <= b <= r.hi: b - lo is at most hi - lo
// (one compare for a single byte).
inline uint8x16_t in_range(uint8x16_t b, ByteRange r) {
  if (r.lo == r.hi) return vceqq_u8(b, bytes_of(r.lo));
  return vcleq_u8(vsubq_u8(b, bytes_of(r.lo)), bytes_of(unsigned{r.hi} - r.lo));
}

// Bit k: byte k is 0xFF. Each byte keeps its bit's weight within its
// half, and each half adds up to its 8 bits.
constexpr unsigned VECTOR_BYTES = 16;
inline Vector load_bytes(const unsigned char* p) { return vld1q_u8(p); }
inline Vector equal_to(Vector b, unsigned x) {
  return vceqq_u8(b, bytes_of(x));
}
inline std::uint64_t vector_bits(Vector m) {
  static const std::uint8_t weights[16] = {1, 2, 4, 8, 16, 32, 64, 128,
                                           1, 2, 4, 8, 16, 32, 64, 128};
  const uint8x16_t w = vandq_u8(m, vld1q_u8(weights));
  return std::uint64_t{vaddv_u8(vget_low_u8(w))} |
         std::uint64_t{vaddv_u8(vget_high_u8(w))} << 8;
}
inline Vector no_bytes() { return vdupq_n_u8(0); }
inline Vector flipped(Vector b, unsigned x) { return veorq_u8(b, bytes_of(x)); }
inline Vector either(Vector a, Vector b) { return vorrq_u8(a, b); }
inline Vector but_not(Vector a, Vector b) { return vbicq_u8(a, b); }

inline uint16x8_t lanes_of(unsigned x) {
  return vdupq_n_u16(static_cast<std::uint16_t>(x));
}

// The rule's positions of 8 pairs, their lead and trail bytes in 16-bit
// lanes.
inline uint16x8_t positions_of(const PositionRule& r, uint16x8_t c,
                               uint16x8_t t) {
  const uint16x8_t row =
      vmulq_u16(vsubq_u16(r.flip != 0 ? veorq_u16(c, lanes_of(r.flip)) : c,
                          lanes_of(r.lead_lo)),
                lanes_of(r.row_length));
  const uint16x8_t gap =
      vandq_u16(vcgtq_u16(t, lanes_of(r.gap_after)), lanes_of(r.gap_length));
  return vaddq_u16(row, vsubq_u16(vsubq_u16(t, lanes_of(r.trail_lo)), gap));
}

template <const BlockDirection& D>
inline void block_positions(const unsigned char* p,
                            std::uint16_t positions[BLOCK_BYTES]) {
  constexpr const PositionRule& r = D.positions;
  for (unsigned k = 0; k < BLOCK_BYTES; k += 16) {
    const uint8x16_t c = vld1q_u8(p + k);
    const uint8x16_t t = vld1q_u8(p + k + 1);
    vst1q_u16(positions + k, positions_of(r, vmovl_u8(vget_low_u8(c)),
                                          vmovl_u8(vget_low_u8(t))));
    vst1q_u16(positions + k + 8, positions_of(r, vmovl_u8(vget_high_u8(c)),
                                              vmovl_u8(vget_high_u8(t))));
  }
}

// __builtin_popcountll is the vector bit count there.
constexpr bool KERNEL_HAS_POPCNT = true;

#include "convert/kernels/block_driver.h"

}  // namespace

BlocksFn neon_blocks(unsigned direction, bool crlf, bool count) {
  return direction_blocks(direction, crlf, count);
}

}  // namespace zanver

#endif
