#include "convert/cpu_features.h"

namespace zanver {

namespace {

bool processor_has_wide_blocks() {
#if ZANVER_WIDE_BLOCKS
  return __builtin_cpu_supports("avx512f") &&
         __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vbmi2") &&
         __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
#else
  return false;
#endif
}

}  // namespace

bool cpu_has_wide_blocks() {
  // Set once, on the first call, by whichever thread makes it.
  static const bool has = processor_has_wide_blocks();
  return has;
}

}  // namespace zanver
