#ifndef ZANVER_TESTS_FUZZ_FUZZ_API_ARGS_H
#define ZANVER_TESTS_FUZZ_FUZZ_API_ARGS_H

// What the targets of the library's calls share: the calls' arguments
// drawn from the fuzz input, any value an int or a flag word can hold, a
// null pointer now and then, and buffers of exactly the size a call is
// told (on the heap, so that AddressSanitizer sees a byte past them).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "zanver_private.h"

namespace fuzz {

// The fuzz input read from its start; past its end every value is 0.
struct Args {
  const std::uint8_t* data;
  std::size_t size;

  bool empty() const { return size == 0; }
  unsigned byte() {
    if (size == 0) return 0;
    --size;
    return *data++;
  }
  std::uint32_t word() {
    std::uint32_t w = 0;
    for (int i = 0; i < 4; ++i) w = w << 8 | byte();
    return w;
  }
  // An int: mostly near the valid values, sometimes any.
  int number() {
    const unsigned b = byte();
    if (b < 0xE0) return static_cast<int>(b % 8) - 2;
    return static_cast<int>(word());
  }
  // Flags: mostly known bits, sometimes any bit.
  unsigned flags() {
    const unsigned b = byte();
    if (b < 0xC0) return b;
    return static_cast<unsigned>(word());
  }
  // A size up to limit (SIZE_MAX: any), mostly small.
  std::size_t size_up_to(std::size_t limit) {
    const unsigned b = byte();
    if (b == 0xFF) {
      const std::size_t any = static_cast<std::size_t>(word()) << 32 | word();
      return limit == SIZE_MAX ? any : any % (limit + 1);
    }
    const std::size_t n = b < 0x80 ? b : (b - 0x80) * 16 + byte();
    return limit == SIZE_MAX ? n : n % (limit + 1);
  }
  bool null() { return byte() % 16 == 0; }
  // n bytes of the input (fewer at its end), as a buffer of their own.
  std::vector<unsigned char> bytes(std::size_t n) {
    const std::size_t take = n < size ? n : size;
    std::vector<unsigned char> v(data, data + take);
    data += take;
    size -= take;
    return v;
  }
};

// Every bit some call takes.
constexpr unsigned KNOWN_FLAGS = ZANVER_DOS_TEXT | ZANVER_USER_CHARS |
                                 ZANVER_FULLWIDTH_SPACE | ZANVER_DETECT_UTF8 |
                                 ZANVER_CRLF_OUTPUT | ZANVER_NO_WIDE |
                                 ZANVER_NO_COUNTS | ZANVER_DETECT_PLAUSIBLE |
                                 ZANVER_DETECT_UTF16 | ZANVER_WRITE_UTF8;

inline bool known(unsigned flags) { return (flags & ~KNOWN_FLAGS) == 0; }

// A heap block of exactly n bytes (at least one, so that a pointer to it
// is a pointer), filled with 0xEE.
struct Block {
  explicit Block(std::size_t n) : size(n), p(std::malloc(n == 0 ? 1 : n)) {
    FUZZ_CHECK(p != nullptr);
    std::memset(p, 0xEE, n == 0 ? 1 : n);
  }
  ~Block() { std::free(p); }
  Block(const Block&) = delete;
  Block& operator=(const Block&) = delete;
  unsigned char* bytes() const { return static_cast<unsigned char*>(p); }
  std::size_t size;
  void* p;
};

}  // namespace fuzz

#endif
