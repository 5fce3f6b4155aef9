#ifndef ZANVER_TESTS_SUPPORT_MEMORY_RUN_H
#define ZANVER_TESTS_SUPPORT_MEMORY_RUN_H

// Helpers shared by the program's unit tests: bytes shown as hex, and
// streams over memory.

#include <string>

#include "io/input_stream.h"
#include "tests/support/hex.h"

namespace test_support {

// An input stream over the bytes, which must outlive it.
inline InputStream* memory_input(const std::string& bytes) {
  return input_open_memory(reinterpret_cast<const unsigned char*>(bytes.data()),
                           bytes.size());
}

inline void close_input(InputStream* in) {
  int error = 0;
  input_close(in, &error);
}

inline void close_output(OutputStream* out) {
  int error = 0;
  output_close(out, &error);
}

}  // namespace test_support

#endif
