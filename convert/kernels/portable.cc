// The portable kernel: plain C++, a byte at a time, in every build (the
// only one with -DZANVER_SIMD=NONE, and on targets without a kernel of
// their own). What it states: a byte's classes by comparison, the
// positions one by one, and the reading rules by runs.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "convert/kernels/directions.h"
#include "convert/kernels/kernel.h"

namespace zanver {

namespace {

// A byte at a time: a vector of one byte, its bit the test's result.
using Vector = unsigned;
constexpr unsigned VECTOR_BYTES = 1;
inline Vector load_bytes(const unsigned char* p) { return *p; }
inline std::uint64_t vector_bits(Vector v) { return v; }
inline Vector equal_to(Vector b, unsigned x) { return b == x ? 1 : 0; }

inline Vector no_bytes() { return 0; }
inline Vector flipped(Vector b, unsigned x) { return b ^ x; }
inline Vector either(Vector a, Vector b) { return a | b; }
inline Vector but_not(Vector a, Vector b) { return a & ~b; }
inline Vector in_range(Vector b, ByteRange r) {
  return b - r.lo <= unsigned{r.hi} - r.lo ? 1 : 0;
}

template <const BlockDirection& D>
inline void block_positions(const unsigned char* p,
                            std::uint16_t positions[BLOCK_BYTES]) {
  constexpr const PositionRule& r = D.positions;
  for (unsigned k = 0; k < BLOCK_BYTES; ++k) {
    const unsigned c = p[k];
    const unsigned t = p[k + 1];
    positions[k] = static_cast<std::uint16_t>(
        ((c ^ r.flip) - r.lead_lo) * r.row_length + (t - r.trail_lo) -
        (t > r.gap_after ? r.gap_length : 0u));
  }
}

constexpr bool KERNEL_HAS_POPCNT = false;

#include "convert/kernels/block_driver.h"

}  // namespace

BlocksFn portable_blocks(unsigned direction, bool crlf, bool count) {
  return direction_blocks(direction, crlf, count);
}

// Drops every CR from [p, end) and cuts the bytes at the first 0x1A.
// Returns the new end; sets *stopped when a 0x1A was met. Works a run at a
// time: memchr finds the next CR, memmove closes the gap.
unsigned char* portable_reading_rules(unsigned char* p, unsigned char* end,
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

}  // namespace zanver
