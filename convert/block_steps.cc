// The block kernels' way to the rare cases of each direction, compiled
// for the baseline.

#include <cstdint>

#include "convert/kernels/directions.h"
#include "convert/kernels/kernel.h"

namespace zanver {

// The direction list expands to one case per direction, each passing its arguments straight to
// that direction's steps. An index outside the list leaves p where it was and returns o unchanged,
// so nothing is read or written.
unsigned char* direction_steps(unsigned direction, const BlockRun& run,
                               bool crlf, bool count, const unsigned char*& p,
                               const unsigned char* stop, unsigned char* o) {
#define ZANVER_STEPS_CASE(index, record, steps, slow_pair) \
  case index: return steps(run, crlf, count, p, stop, o);
  switch (direction) { ZANVER_BLOCK_DIRECTIONS(ZANVER_STEPS_CASE) }
#undef ZANVER_STEPS_CASE
  return o;
}

// Fits the slow_pair signature but writes nothing at o and returns 0.
std::uint32_t no_slow_pair(const BlockRun&, unsigned, unsigned,
                           unsigned char*) {
  return 0;
}

// Expands the same list, taking slow_pair instead of steps.
std::uint32_t direction_slow_pair(unsigned direction, const BlockRun& run,
                                  unsigned c, unsigned t, unsigned char* o) {
#define ZANVER_SLOW_PAIR_CASE(index, record, steps, slow_pair) \
  case index: return slow_pair(run, c, t, o);
  switch (direction) { ZANVER_BLOCK_DIRECTIONS(ZANVER_SLOW_PAIR_CASE) }
#undef ZANVER_SLOW_PAIR_CASE
  return 0;
}

}  // namespace zanver
