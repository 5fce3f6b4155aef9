// Fuzzes the library's streaming converter against its one-shot call. The
// first byte chooses the direction (bits 0-1, modulo 3) and the flags
// (bit 2: ZANVER_DOS_TEXT, bit 3: -u, bit 4: -s, bit 5: a unit callback
// that stops now and then); the next two bytes seed the sizes of the input
// pieces and of the output buffers; the rest is the input. Streamed, the
// output must be the one-shot output, the callback must be called once per
// unit whatever it answers, and with the MS-DOS rules the output must
// follow them.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/fuzz/fuzz_support.h"
#include "zanver.h"

namespace {

// A small generator of sizes, from the seed the input gives.
struct Sizes {
  std::uint32_t state;
  std::size_t next(std::size_t most) {
    state = state * 1103515245u + 12345u;
    return (state >> 16) % (most + 1);
  }
};

struct Calls {
  Sizes* sizes;
  bool stopping;
  long units = 0;
  long stops = 0;
};

int on_unit(void* context, int, int width) {
  Calls* calls = static_cast<Calls*>(context);
  FUZZ_CHECK(width == 1 || width == 2);
  ++calls->units;
  if (calls->stopping && calls->sizes->next(3) == 0) {
    ++calls->stops;
    return 1;
  }
  return 0;
}

// Runs step into buffers of the generator's sizes until it stops for
// something other than room; its result.
template <class Step>
int drain(std::string* out, Sizes* sizes, Step step) {
  for (;;) {
    unsigned char buf[16];
    const std::size_t size = 1 + sizes->next(sizeof buf - 1);
    unsigned char* o = buf;
    std::size_t room = size;
    const int r = step(&o, &room);
    FUZZ_CHECK(room <= size);
    out->append(reinterpret_cast<char*>(buf), size - room);
    if (r != ZANVER_OUTPUT_FULL) return r;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  if (size < 3) return 0;
  const int direction = (data[0] & 3) % 3;
  const unsigned flags = ((data[0] & 4) ? ZANVER_DOS_TEXT : 0u) |
                         ((data[0] & 8) ? ZANVER_USER_CHARS : 0u) |
                         ((data[0] & 16) ? ZANVER_FULLWIDTH_SPACE : 0u);
  const bool stopping = (data[0] & 32) != 0;
  Sizes sizes{static_cast<std::uint32_t>(data[1] << 8 | data[2])};
  const std::uint8_t* const in = data + 3;
  const std::size_t in_size = size - 3;

  const std::size_t want_size =
      zanver_convert_buffer(direction, flags, in, in_size, nullptr, 0);
  FUZZ_CHECK(want_size <= ZANVER_MAX_OUTPUT(in_size));
  std::string want(want_size, '\0');
  FUZZ_CHECK(zanver_convert_buffer(direction, flags, in, in_size, &want[0],
                                   want.size()) == want_size);

  zanver_converter* c = zanver_open(direction, flags);
  FUZZ_CHECK(c != nullptr);
  Calls calls{&sizes, stopping};
  zanver_set_unit_callback(c, on_unit, &calls);
  std::string out;
  const unsigned char* p = in;
  std::size_t left = 0;
  std::size_t given = 0;
  bool ended = false;
  while (given < in_size || left > 0) {
    if (left == 0) {
      left =
          1 + sizes.next(in_size - given - 1 < 300 ? in_size - given - 1 : 300);
      given += left;
    }
    const int r = drain(&out, &sizes, [&](unsigned char** o, size_t* room) {
      return zanver_convert(c, &p, &left, o, room);
    });
    FUZZ_CHECK(r == ZANVER_OK || r == ZANVER_END || r == ZANVER_STOPPED);
    if (r == ZANVER_STOPPED) continue;
    FUZZ_CHECK(left == 0);
    if (r == ZANVER_END) ended = true;
    FUZZ_CHECK(!ended || r == ZANVER_END);  // ended stays ended
  }
  while (drain(&out, &sizes, [&](unsigned char** o, size_t* room) {
           return zanver_flush(c, o, room);
         }) == ZANVER_STOPPED) {
  }
  zanver_close(c);
  FUZZ_CHECK(out == want);
  FUZZ_CHECK(!stopping || calls.stops <= calls.units);

  // The same units through a converter that never stops, in one piece.
  zanver_converter* whole = zanver_open(direction, flags);
  FUZZ_CHECK(whole != nullptr);
  Calls counted{&sizes, false};
  zanver_set_unit_callback(whole, on_unit, &counted);
  std::string again(want_size, '\0');
  p = in;
  left = in_size;
  unsigned char* o = reinterpret_cast<unsigned char*>(&again[0]);
  std::size_t room = again.size();
  const int r = zanver_convert(whole, &p, &left, &o, &room);
  FUZZ_CHECK(r == ZANVER_OK || r == ZANVER_END);
  FUZZ_CHECK(zanver_flush(whole, &o, &room) == ZANVER_OK && room == 0);
  zanver_close(whole);
  FUZZ_CHECK(again == want);
  FUZZ_CHECK(counted.units == calls.units);
  if (flags & ZANVER_DOS_TEXT) fuzz::check_line_ends(out);
  return 0;
}
