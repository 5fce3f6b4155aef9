/*
 * Works out which block loops may run, from what the build compiled in and what the processor
 * reports. The two cached answers feed cpu_has_block_loop and fastest_block_loop alike, so the
 * fastest loop is one that cpu_has_block_loop allows.
 */
#include "convert/cpu_features.h"

namespace zanver {

namespace {

bool processor_has_wide_blocks() {
#if ZANVER_WIDE_BLOCKS
  // All five are needed together: functions marked ZANVER_WIDE_TARGET may use instructions from
  // the whole set, and one the processor lacks would stop the program.
  return __builtin_cpu_supports("avx512f") &&
         __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vbmi2") &&
         __builtin_cpu_supports("bmi2") && __builtin_cpu_supports("popcnt");
#else
  return false;
#endif
}

bool processor_has_avx2_blocks() {
#if ZANVER_AVX2_BLOCKS
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("popcnt");
#else
  return false;
#endif
}

bool cpu_has_avx2_blocks() {
  // Set once, on the first call, by whichever thread makes it.
  static const bool has = processor_has_avx2_blocks();
  return has;
}

}  // namespace

bool cpu_has_wide_blocks() {
  // Set once, on the first call, by whichever thread makes it.
  static const bool has = processor_has_wide_blocks();
  return has;
}

bool cpu_has_block_loop(BlockLoop loop) {
  switch (loop) {
    case LOOP_NARROW: return true;
    case LOOP_AVX2: return cpu_has_avx2_blocks();
    case LOOP_AVX512: return cpu_has_wide_blocks();
  }
  // Reached only by a value that is no enumerator; usable_block_loop turns it into LOOP_NARROW.
  return false;
}

BlockLoop fastest_block_loop() {
  if (cpu_has_wide_blocks()) return LOOP_AVX512;
  if (cpu_has_avx2_blocks()) return LOOP_AVX2;
  return LOOP_NARROW;
}

BlockLoop usable_block_loop(BlockLoop loop) {
  return cpu_has_block_loop(loop) ? loop : LOOP_NARROW;
}

}  // namespace zanver
