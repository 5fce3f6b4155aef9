/*
 * Keeps one process-wide answer on wide blocks, worked out at the first query unless
 * allow_wide_blocks set it earlier.
 */
#include "io/wide_bytes.h"

namespace {

bool processor_has_wide_blocks() {
#if ZANVER_WIDE_BLOCKS
  return __builtin_cpu_supports("avx512f") &&
         __builtin_cpu_supports("avx512bw") &&
         __builtin_cpu_supports("avx512vbmi2") &&
         __builtin_cpu_supports("bmi2");
#else
  return false;
#endif
}

// -1 until the processor is asked.
int g_wide_blocks = -1;

}  // namespace

bool wide_blocks_enabled() {
  if (g_wide_blocks < 0) g_wide_blocks = processor_has_wide_blocks() ? 1 : 0;
  return g_wide_blocks != 0;
}

void allow_wide_blocks(bool allowed) {
  // Allowing still stores 0 where the processor lacks a feature; either value stops the
  // first-query check.
  g_wide_blocks = allowed && processor_has_wide_blocks() ? 1 : 0;
}
