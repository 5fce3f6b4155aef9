#ifndef ZANVER_TESTS_SUPPORT_MEMORY_RUN_H
#define ZANVER_TESTS_SUPPORT_MEMORY_RUN_H

// Helpers shared by the program's unit tests: bytes shown as hex, and
// input streams over memory.

#include <string>

#include "io/text_stream.h"
#include "tests/support/hex.h"

namespace test_support {

// An input stream over the bytes, which must outlive it.
inline TextStream* memory_input(const std::string& bytes) {
  return open_memory_input(reinterpret_cast<const unsigned char*>(bytes.data()),
                           bytes.size());
}

}  // namespace test_support

#endif
