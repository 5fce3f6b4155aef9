#ifndef ZANVER_CONVERT_CONVERT_SETTINGS_H
#define ZANVER_CONVERT_CONVERT_SETTINGS_H

#include <cstdint>
#include <cstring>

namespace zanver {

// What a converter is told when it starts; nothing changes it afterwards.
struct ConvertSettings {
  bool user_chars;   // BIG5 hanzi that JIS lacks as PC-98 user-defined codes
  bool space_subst;  // the target's full-width space in place of "**"
  bool crlf;         // every LF written as CR LF
  unsigned char kernel;  // the kernel of the block loop and the reading
                         // rules, a Kernel (convert/kernels/kernel.h)
};

// What a unit is, for the counts: the kinds of the table cells
// (CELL_SAME, CELL_FOLDED, CELL_UNMAPPED, CELL_USER of
// tables/mapping_tables.h) for a character written through the tables,
// or one of these.
constexpr unsigned char UNIT_SINGLE = 4;   // a single byte, copied
constexpr unsigned char UNIT_INVALID = 5;  // a lead byte and a byte that
                                           // cannot end it, copied
constexpr unsigned char UNIT_LONE = 6;     // a lead byte at the input's end

// One character of the input as the converters step through it: the bytes
// it takes, the bytes written for it (at most 6: into UTF-8, a lead byte
// and an invalid trail byte as two U+FFFD), and its width on screen.
struct Unit {
  unsigned char out[6];
  unsigned char out_size;
  unsigned char in_size;
  unsigned char first;  // its first input byte
  unsigned char width;  // 1 or 2 cells
  unsigned char kind;   // CELL_ or UNIT_ kind
};

// A cell of a block loop's run table, as one number: the first byte
// written (bits 0-7), the second (bits 8-15), and from bit 16 on its
// tally bits, what it adds to a sum of the block's cells: 1 for a folded
// cell, 1 << 6 for an unmapped one, 1 << 12 for a user-defined code, 0 for
// the same character. Read whole, a cell gives both at once, and a block's
// sum keeps the three apart: no field before the last can reach 64 in a
// block of 64 bytes.
using RunCell = std::uint32_t;
constexpr std::uint32_t TALLY_FOLDED = 1;
constexpr std::uint32_t TALLY_UNMAPPED = 1u << 6;
constexpr std::uint32_t TALLY_USER = 1u << 12;

// The tally bits of a cell kind (CELL_SAME .. CELL_USER: 0 .. 3).
constexpr std::uint32_t tally_bits(unsigned kind) {
  return kind == 1   ? TALLY_FOLDED
         : kind == 2 ? TALLY_UNMAPPED
         : kind == 3 ? TALLY_USER
                     : 0;
}

constexpr RunCell run_cell(unsigned first, unsigned second, unsigned kind) {
  return first | second << 8 | tally_bits(kind) << 16;
}

// Writes the two bytes of cell at o; returns its tally bits.
inline std::uint32_t put_run_cell(RunCell cell, unsigned char* o) {
  if constexpr (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__) {
    std::memcpy(o, &cell, 2);  // the low two bytes: first, then second
  } else {
    o[0] = static_cast<unsigned char>(cell);
    o[1] = static_cast<unsigned char>(cell >> 8);
  }
  return cell >> 16;
}

// The counts of what a converter has taken, unit by unit.
struct Tally {
  std::uint64_t characters;  // every unit
  std::uint64_t tabled;      // written through the tables
  std::uint64_t folded;      // of those, as another character
  std::uint64_t unmapped;    // of those, as the marker or the space
  std::uint64_t user;        // of those, as PC-98 user-defined codes
  std::uint64_t invalid;     // lead bytes with a byte that cannot end them
  std::uint64_t lone;        // lead bytes at the input's end
};

// A unit of kind k (CELL_ or UNIT_) into t.
inline void tally_unit(Tally* t, unsigned k) {
  ++t->characters;
  switch (k) {
    case UNIT_SINGLE: break;
    case UNIT_INVALID: ++t->invalid; break;
    case UNIT_LONE: ++t->lone; break;
    default:
      ++t->tabled;
      t->folded += k == 1;
      t->unmapped += k == 2;
      t->user += k == 3;
      break;
  }
}

}  // namespace zanver

#endif
