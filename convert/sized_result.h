#ifndef ZANVER_CONVERT_SIZED_RESULT_H
#define ZANVER_CONVERT_SIZED_RESULT_H

// The results of the C interface that may grow (zanver_detection,
// zanver_counts) as the caller's header has them: struct_size bytes, of
// which the library writes what it has and zeroes the rest.

#include <cstddef>
#include <cstring>

namespace zanver {

// Whether a caller's struct_size can hold the members up to min_size.
inline bool sized_result_fits(std::size_t struct_size, std::size_t min_size) {
  return struct_size >= min_size;
}

// Copies the whole result (whole_size bytes) to out as far as struct_size
// allows, and sets the bytes past it to 0.
inline void put_sized_result(void* out, std::size_t struct_size,
                             const void* whole, std::size_t whole_size) {
  const std::size_t n = struct_size < whole_size ? struct_size : whole_size;
  std::memcpy(out, whole, n);
  if (struct_size > n) {
    std::memset(static_cast<unsigned char*>(out) + n, 0, struct_size - n);
  }
}

}  // namespace zanver

#endif
