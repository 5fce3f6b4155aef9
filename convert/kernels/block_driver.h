// The block driver, the one generic algorithm of every kernel. Each
// kernel file includes it once, inside its own unnamed namespace and after
// its own primitives, so that this code is compiled with that kernel's
// target flags and shares no symbol with the other kernels. (No include
// guard, and no include: the kernel file includes <cstddef>, <cstdint>,
// <cstring> and convert/kernels/directions.h first.)
//
// What a kernel gives it, by these names:
//   Vector, constexpr unsigned VECTOR_BYTES
//       the bytes the kernel tests at once (a divisor of 64), and how many;
//   Vector load_bytes(const unsigned char* p)
//   Vector in_range(Vector bytes, ByteRange r), equal_to(Vector bytes,
//       unsigned x), no_bytes()
//       the tests, true or false for each byte;
//   Vector flipped(Vector bytes, unsigned x), either(Vector a, Vector b),
//       but_not(Vector a, Vector b)
//       each byte XOR x; a or b; a and not b;
//   std::uint64_t vector_bits(Vector tested)
//       bit k for byte k where the test held;
//   template <const BlockDirection& D>
//   void block_positions(const unsigned char* p,
//                        std::uint16_t positions[BLOCK_BYTES])
//       positions[k]: the position of the pair p[k], p[k + 1] by
//       D.positions (meaningful where a pair whose lead byte is not slow
//       starts; p[64] is read);
//   constexpr bool KERNEL_HAS_POPCNT
//       whether __builtin_popcountll is an instruction there (else the
//       bits are counted by arithmetic, not by a call into the compiler's
//       library).
//
// A block of 64 bytes at a time, from a place where a character starts:
// where its pairs start follows from the lead mask alone (pair_starts); the
// block is copied as it stands, straight from the input into the output,
// which is what every single byte and every lead byte with an invalid
// trail byte writes, with a CR before each LF (the rest of the block is
// copied again one byte further on at each); the cells of the valid pairs
// are written over their two bytes, those between two LFs after the copy
// that puts them in place and before the next. A pair that starts at the
// block's last byte is left to the next block, which starts there. Only
// the loops over set bits branch on the text. The last bytes of the run,
// fewer than two blocks, and blocks where a wide single starts a character
// go through the direction's steps.

// Where the pairs of a block start, when a character starts at bit 0: a
// lead byte where a character starts takes the byte after it along, and
// the byte after any other byte starts a character. In a run of lead bytes
// the pairs therefore start at the run's first byte and every second byte
// after it; a run begins after a byte that is not a lead byte. Adding the
// first bits of the runs that begin at even bits carries through those
// runs and clears them, which parts the runs by the parity of their
// beginning without a loop (convert/DESIGN.md has a worked example).
inline std::uint64_t pair_starts(std::uint64_t leads) {
  constexpr std::uint64_t EVEN_BITS = 0x5555555555555555u;
  const std::uint64_t run_begins = leads & ~(leads << 1);
  const std::uint64_t odd_runs = (leads + (run_begins & EVEN_BITS)) & leads;
  const std::uint64_t even_runs = leads & ~odd_runs;
  return (even_runs & EVEN_BITS) | (odd_runs & ~EVEN_BITS);
}

inline unsigned count_bits(std::uint64_t x) {
  if constexpr (KERNEL_HAS_POPCNT) {
    return static_cast<unsigned>(__builtin_popcountll(x));
  } else {
    x -= (x >> 1) & 0x5555555555555555u;
    x = (x & 0x3333333333333333u) + ((x >> 2) & 0x3333333333333333u);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Fu;
    return static_cast<unsigned>((x * 0x0101010101010101u) >> 56);
  }
}

// Whether each byte is in s.
inline Vector in_set(Vector b, const ByteSet& s) {
  if (s.ranges == 0) return no_bytes();
  const Vector x = s.flip != 0 ? flipped(b, s.flip) : b;
  Vector in = in_range(x, s.in[0]);
  if (s.ranges > 1) in = either(in, in_range(x, s.in[1]));
  if (s.has_hole) in = but_not(in, in_range(b, s.hole));
  return in;
}

// The classes of the 64 bytes at p (no LFs without crlf).
template <const BlockDirection& D>
inline BlockMasks block_masks(bool crlf, const unsigned char* p) {
  BlockMasks m{0, 0, 0, 0};
  for (unsigned k = 0; k < BLOCK_BYTES; k += VECTOR_BYTES) {
    const Vector b = load_bytes(p + k);
    m.leads |= vector_bits(in_set(b, D.leads)) << k;
    m.trails |= vector_bits(in_set(b, D.trails)) << k;
    if (crlf) m.lfs |= vector_bits(equal_to(b, 10)) << k;
    if (D.slow.ranges > 0) m.slow |= vector_bits(in_set(b, D.slow)) << k;
  }
  return m;
}

inline unsigned lowest_bit(std::uint64_t x) {
  return static_cast<unsigned>(__builtin_ctzll(x));
}

// The units of the blocks a loop has converted whole, counted in
// registers and added to the Tally once the loop is done; and the kinds of
// their cells, added block by block (each field of a block's sum of tally
// bits but the last holds at most 63).
struct BlockCounts {
  std::uint64_t units = 0;
  std::uint64_t valid = 0;    // pairs with a valid trail byte
  std::uint64_t invalid = 0;  // pairs without one
  std::uint64_t tabled = 0;   // single bytes written through the tables
  // A block of length bytes whose pairs start at the bits of starts (bit
  // 63 one that the next block takes), those at the bits of pairs having a
  // valid trail byte, with kinds the sum of their cells' tally bits.
  void add(Tally* t, std::size_t length, std::uint64_t starts,
           std::uint64_t pairs, std::uint64_t kinds) {
    add_kinds(t, kinds);
    const unsigned n = count_bits(pairs);
    // Rare in text: counted only when there are some.
    const std::uint64_t bad = starts & ~(std::uint64_t{1} << 63) & ~pairs;
    const unsigned m = bad != 0 ? count_bits(bad) : 0;
    valid += n;
    invalid += m;
    units += length - n - m;
  }
  void add_kinds(Tally* t, std::uint64_t kinds) {
    if (kinds != 0) {
      t->folded += kinds & 63;
      t->unmapped += (kinds >> 6) & 63;
      t->user += (kinds >> 12) & 63;
      tabled += kinds >> 18;  // units through the tables, not pairs
    }
  }
  // n units of a block from UTF-8, with kinds the sum of the tally bits of
  // those written through the table (TALLY_TABLED with each).
  void add_units(Tally* t, std::uint64_t n, std::uint64_t kinds) {
    add_kinds(t, kinds);
    units += n;
  }
  void into(Tally* t) const {
    t->characters += units;
    t->tabled += valid + tabled;
    t->invalid += invalid;
  }
};

// Writes the cells of the pairs at the set bits of pairs, each at o + k for
// the pair at bit k, from cells at positions[k]; returns the sum of their
// tally bits.
inline std::uint64_t store_cells(const RunCell* cells,
                                 const std::uint16_t* positions,
                                 std::uint64_t pairs, unsigned char* o) {
  std::uint64_t kinds = 0;
  for (; pairs != 0; pairs &= pairs - 1) {
    const unsigned k = lowest_bit(pairs);
    const RunCell cell = cells[positions[k]];
    // One 2-byte store: the first two bytes of the cell in memory are its
    // low bits where the byte order is little-endian.
    if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
      std::memcpy(o + k, &cell, 2);
    } else {
      o[k] = static_cast<unsigned char>(cell);
      o[k + 1] = static_cast<unsigned char>(cell >> 8);
    }
    kinds += cell >> 16;
  }
  return kinds;
}

// Copies the block at p to o with a CR before each LF at the set bits of
// lfs (none at bit 63 of a block of 63 bytes), and the cells of the pairs
// at the set bits of pairs over their bytes; *kinds gets the sum of their
// tally bits. Returns the number of CRs. The copy from an LF reads on 64
// bytes past it and writes as far on.
inline std::size_t copy_block(const unsigned char* p, unsigned char* o,
                              std::uint64_t lfs, std::uint64_t pairs,
                              const RunCell* cells,
                              const std::uint16_t* positions,
                              std::uint64_t* kinds) {
  std::memcpy(o, p, BLOCK_BYTES);
  std::size_t crs = 0;
  std::uint64_t sum = 0;
  for (; lfs != 0; lfs &= lfs - 1) {
    const unsigned k = lowest_bit(lfs);
    // The pairs before the LF are in place now: nothing later writes there.
    const std::uint64_t before = pairs & ((std::uint64_t{1} << k) - 1);
    if (before != 0) {
      sum += store_cells(cells, positions, before, o + crs);
      pairs ^= before;
    }
    o[k + crs] = 13;
    ++crs;
    std::memcpy(o + k + crs, p + k, BLOCK_BYTES);
  }
  if (pairs != 0) sum += store_cells(cells, positions, pairs, o + crs);
  *kinds = sum;
  return crs;
}

// Copies the n bytes at p to o 16 at a time: reads and writes up to 15
// bytes more.
inline void copy_over(unsigned char* o, const unsigned char* p, std::size_t n) {
  for (std::size_t j = 0; j < n; j += 16) std::memcpy(o + j, p + j, 16);
}

// Stores the 4 bytes of a cell's first 32 bits at o, the first at o[0].
inline void store_four(std::uint64_t cell, unsigned char* o) {
  const std::uint32_t bytes = static_cast<std::uint32_t>(cell);
  if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
    std::memcpy(o, &bytes, 4);
  } else {
    for (unsigned i = 0; i < 4; ++i) {
      o[i] = static_cast<unsigned char>(bytes >> 8 * i);
    }
  }
}

// Into UTF-8 (UTF8_OUT_LAYOUT): the units of the block at p in order, the
// bytes between two of them copied as they stand (one over-long store per
// 16), each unit's cell stored with one 4-byte store and the output moved
// on by its length. The units written through a cell: the valid pairs
// (from the table at positions), the lead bytes with an invalid trail
// byte, the single bytes 0x80..0xFF and with CR LF the LFs (from the byte
// cells), all at the set bits of units. Returns the new output position;
// *kinds gets the sum of the tally bits of the units counted (not the
// trail byte of an invalid pair, which is the pair's).
template <const BlockDirection& D, bool kCount>
inline unsigned char* write_utf8_out_block(
    const WideCell* cells, const unsigned char* p, std::size_t length,
    std::uint64_t units, std::uint64_t pairs, std::uint64_t invalid_trails,
    const std::uint16_t* positions, unsigned char* o, std::uint64_t* kinds) {
  const WideCell* const bytes = cells + D.byte_cells;
  std::size_t i = 0;
  std::uint64_t sum = 0;
  for (; units != 0; units &= units - 1) {
    const unsigned k = lowest_bit(units);
    copy_over(o, p + i, k - i);
    o += k - i;
    const std::uint64_t pair = (pairs >> k) & 1;
    const WideCell cell = pair != 0 ? cells[positions[k]] : bytes[p[k]];
    store_four(cell, o);
    o += (cell >> 32) & 15;
    if (kCount) sum += ((invalid_trails >> k) & 1) != 0 ? 0 : cell >> 40;
    i = k + 1 + static_cast<std::size_t>(pair);
  }
  copy_over(o, p + i, length - i);
  *kinds = sum;
  return o + (length - i);
}

// The tally bits of a unit written through a table, by its kind (CELL_SAME
// .. CELL_USER), with TALLY_TABLED. (A table of this file's own: no inline
// function of a shared header is called from a kernel.)
constexpr std::uint32_t UNIT_TALLY[4] = {
    TALLY_TABLED, TALLY_TABLED | TALLY_FOLDED, TALLY_TABLED | TALLY_UNMAPPED,
    TALLY_TABLED | TALLY_USER};

// From UTF-8 (UTF8_IN_LAYOUT): the units of the block at p in order, from
// the set bits of units (lead bytes, continuation bytes no lead byte
// claims, with CR LF the LFs), the ASCII between them copied as it stands.
// A well-formed sequence of two or three bytes whose cell the table has
// is written here with one 2-byte store; every other unit goes to the
// direction's steps, which go on while the bytes are continuation bytes
// or within 3 bytes of a lead byte they took (bytes a lead byte's
// sequence could have claimed), to the block's end. Moves p
// past the block's last unit (at least 64 bytes; the last unit may end
// after the block); returns the new output position. *ascii gets the
// bytes copied (with the LFs), *taken the units written here, *kinds the
// sum of their tally bits.
template <const BlockDirection& D, bool kCrLf, bool kCount>
inline unsigned char* write_utf8_in_block(const BlockRun& run,
                                          const unsigned char*& p_ref,
                                          std::uint64_t units, unsigned char* o,
                                          std::uint64_t* counted,
                                          std::uint64_t* kinds) {
  const unsigned char* const p = p_ref;
  const Utf8InCells& cells = *run.utf8_cells;
  std::size_t i = 0;
  std::uint64_t ascii = 0;
  std::uint64_t taken = 0;
  std::uint64_t sum = 0;
  while (units != 0) {
    const unsigned k = lowest_bit(units);
    copy_over(o, p + i, k - i);
    o += k - i;
    if (kCount) ascii += k - i;
    const unsigned c = p[k];
    unsigned bytes = 0;
    unsigned size = 0;
    unsigned cp = 0;
    if (c - 0xE0 < 0x10) {
      if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
        // Two three-byte sequences at once where two follow: one test of
        // their 6 bytes' classes, one 4-byte store.
        std::uint64_t w;
        std::memcpy(&w, p + k, 8);
        if ((w & 0xC0C0F0C0C0F0u) == 0x8080E08080E0u) {
          const unsigned cp0 = static_cast<unsigned>(
              (w & 0x0F) << 12 | (w >> 2 & 0xFC0) | (w >> 16 & 0x3F));
          const unsigned cp1 = static_cast<unsigned>(
              (w >> 24 & 0x0F) << 12 | (w >> 26 & 0xFC0) | (w >> 40 & 0x3F));
          const std::uint32_t b0 = cells.bytes[cp0];
          const std::uint32_t b1 = cells.bytes[cp1];
          if (b0 != 0 && b1 != 0 && cp0 >= 0x800 && cp1 >= 0x800) {
            const std::uint32_t both = b0 | b1 << 16;
            std::memcpy(o, &both, 4);
            o += 4;
            i = k + 6;
            if (kCount) {
              taken += 2;
              sum += UNIT_TALLY[cells.kind[cp0]] + UNIT_TALLY[cells.kind[cp1]];
            }
            units = i >= BLOCK_BYTES ? 0 : units & (~std::uint64_t{0} << i);
            continue;
          }
        }
      }
      const unsigned b1 = p[k + 1];
      const unsigned b2 = p[k + 2];
      cp = (c & 0x0F) << 12 | (b1 & 0x3F) << 6 | (b2 & 0x3F);
      if (((b1 & 0xC0) | (b2 & 0xC0) << 8) == 0x8080 && cp >= 0x800) {
        bytes = cells.bytes[cp];
        size = 3;
      }
    } else if (c - 0xC2 < 0x1E) {
      const unsigned b1 = p[k + 1];
      if ((b1 & 0xC0) == 0x80) {
        cp = (c & 0x1F) << 6 | (b1 & 0x3F);
        bytes = cells.bytes[cp];
        size = 2;
      }
    } else if (kCrLf && c == 10) {
      bytes = 0x0A0D;
      size = 1;
    }
    if (bytes != 0) {
      if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
        const std::uint16_t two = static_cast<std::uint16_t>(bytes);
        std::memcpy(o, &two, 2);
      } else {
        o[0] = static_cast<unsigned char>(bytes);
        o[1] = static_cast<unsigned char>(bytes >> 8);
      }
      o += 2;
      i = k + size;
      if (kCount) {
        if (size == 1) {
          ++ascii;
        } else {
          ++taken;
          sum += UNIT_TALLY[cells.kind[cp]];
        }
      }
    } else {
      const unsigned char* q = p + k;
      o = direction_steps(D.index, run, kCrLf, kCount, q, p + BLOCK_BYTES, o);
      i = static_cast<std::size_t>(q - p);
    }
    units = i >= BLOCK_BYTES ? 0 : units & (~std::uint64_t{0} << i);
  }
  if (i < BLOCK_BYTES) {
    copy_over(o, p + i, BLOCK_BYTES - i);
    o += BLOCK_BYTES - i;
    if (kCount) ascii += BLOCK_BYTES - i;
    i = BLOCK_BYTES;
  }
  *counted = ascii + taken;
  *kinds = sum;
  p_ref = p + i;
  return o;
}

// Writes with the direction's slow pair the cells of the pairs at the set
// bits of slow_pairs, each at o + k and the CRs of the LFs before it;
// returns the sum of their tally bits.
inline std::uint64_t store_slow_pairs(unsigned direction, const BlockRun& run,
                                      const unsigned char* p, unsigned char* o,
                                      std::uint64_t slow_pairs,
                                      std::uint64_t lfs) {
  std::uint64_t kinds = 0;
  for (; slow_pairs != 0; slow_pairs &= slow_pairs - 1) {
    const unsigned k = lowest_bit(slow_pairs);
    const unsigned crs = count_bits(lfs & ((std::uint64_t{1} << k) - 1));
    kinds += direction_slow_pair(direction, run, p[k], p[k + 1], o + k + crs);
  }
  return kinds;
}

// True when a wide single starts a character of the block (or is taken
// along by one): the slow bytes that are neither lead bytes nor the second
// byte of a pair.
inline bool has_wide_singles(const BlockMasks& m, std::uint64_t starts) {
  return (m.slow & ~m.leads & ~(starts << 1)) != 0;
}

// The driver: a BlocksFn (convert/kernels/kernel.h) for the direction D,
// LF as CR LF with kCrLf, the units counted into run.tally with kCount.
template <const BlockDirection& D, bool kCrLf, bool kCount>
unsigned char* convert_blocks(const BlockRun& run, const unsigned char*& p_ref,
                              const unsigned char* const end,
                              unsigned char* o) {
  const unsigned char* p = p_ref;
  BlockCounts whole;
  alignas(32) std::uint16_t positions[BLOCK_BYTES];
  while (static_cast<std::size_t>(end - p) >= 2 * BLOCK_BYTES) {
    const BlockMasks m = block_masks<D>(kCrLf, p);
    if constexpr (D.layout == UTF8_IN_LAYOUT) {
      const std::uint64_t stray = m.trails & ~(m.leads << 1) & ~(m.slow << 2);
      const std::uint64_t units = m.leads | stray | m.lfs;
      if ((units & ~m.lfs) == 0) {  // ASCII (a continuation byte without
                                    // a lead byte would be a unit)
        std::uint64_t none = 0;
        o += BLOCK_BYTES + copy_block(p, o, m.lfs, 0, nullptr, nullptr, &none);
        p += BLOCK_BYTES;
        if (kCount) whole.add_units(run.tally, BLOCK_BYTES, 0);
        continue;
      }
      std::uint64_t n = 0;
      std::uint64_t kinds = 0;
      o = write_utf8_in_block<D, kCrLf, kCount>(run, p, units, o, &n, &kinds);
      if (kCount) whole.add_units(run.tally, n, kinds);
      continue;
    } else {
      const std::uint64_t starts = pair_starts(m.leads);
      const std::size_t length = BLOCK_BYTES - (starts >> 63);
      if (D.wide_singles && has_wide_singles(m, starts)) {
        o = direction_steps(D.index, run, kCrLf, kCount, p, p + length, o);
        continue;
      }
      // trails >> 1 has no bit 63: a pair from byte 63 is not written here.
      const std::uint64_t pairs = starts & (m.trails >> 1);
      if constexpr (D.layout == UTF8_OUT_LAYOUT) {
        // Bit 63 where a pair starts there: the next block's.
        const std::uint64_t in_block = ~(starts & (std::uint64_t{1} << 63));
        const std::uint64_t invalid = starts & ~pairs & in_block;
        const std::uint64_t units =
            (pairs | invalid | (m.slow & ~(pairs << 1)) | m.lfs) & in_block;
        std::uint64_t kinds = 0;
        if ((units & ~m.lfs) == 0) {  // ASCII: copied with its CRs
          o += length + copy_block(p, o, m.lfs, 0, nullptr, nullptr, &kinds);
        } else {
          if (pairs != 0) block_positions<D>(p, positions);
          o = write_utf8_out_block<D, kCount>(run.wide_cells, p, length, units,
                                              pairs, invalid << 1, positions, o,
                                              &kinds);
        }
        if (kCount) whole.add(run.tally, length, starts, pairs, kinds);
        p += length;
        continue;
      }
      const std::uint64_t slow = pairs & m.slow;
      std::uint64_t kinds = 0;
      if (pairs != 0) block_positions<D>(p, positions);
      // The last byte of a block of 63 is the next block's first: no LF.
      const std::size_t crs =
          copy_block(p, o, m.lfs, pairs & ~slow, run.cells, positions, &kinds);
      if (D.slow_pairs && slow != 0) {
        kinds += store_slow_pairs(D.index, run, p, o, slow, m.lfs);
      }
      if (kCount) whole.add(run.tally, length, starts, pairs, kinds);
      p += length;
      o += length + crs;
    }
  }
  if (kCount) whole.into(run.tally);
  if constexpr (D.layout == UTF8_IN_LAYOUT) {
    // The steps read 7 bytes past their stop: the last units are left to
    // the caller's step, which knows where the input ends.
    while (end - p > 7) {
      o = direction_steps(D.index, run, kCrLf, kCount, p, end - 7, o);
    }
  } else {
    o = direction_steps(D.index, run, kCrLf, kCount, p, end, o);
  }
  p_ref = p;
  return o;
}

// The driver's loop for D with LF as it stands or as CR LF, not counting
// or counting.
template <const BlockDirection& D>
BlocksFn blocks_of(bool crlf, bool count) {
  if (crlf) {
    return count ? &convert_blocks<D, true, true>
                 : &convert_blocks<D, true, false>;
  }
  return count ? &convert_blocks<D, false, true>
               : &convert_blocks<D, false, false>;
}

// The kernel's loop for a direction (a BlockDirectionIndex); null for one
// out of range.
inline BlocksFn direction_blocks(unsigned direction, bool crlf, bool count) {
#define ZANVER_DIRECTION_CASE(index, record, steps, slow_pair) \
  case index: return blocks_of<record>(crlf, count);
  switch (direction) { ZANVER_BLOCK_DIRECTIONS(ZANVER_DIRECTION_CASE) }
#undef ZANVER_DIRECTION_CASE
  return nullptr;
}
