/*
 * Gates wide blocks on one process-wide switch and processor support.
 */
#include "io/avx512_switch.h"

namespace {

bool g_wide_blocks_allowed = true;

}  // namespace

bool wide_blocks_enabled() {
  return g_wide_blocks_allowed && zanver::cpu_has_wide_blocks();
}

// True can't enable them where the processor lacks them.
void allow_wide_blocks(bool allowed) { g_wide_blocks_allowed = allowed; }
