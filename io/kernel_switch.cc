#include "io/kernel_switch.h"

#include "zanver_private.h"

namespace {

bool g_wide_blocks_allowed = true;

}  // namespace

unsigned wide_code_flag() {
  return g_wide_blocks_allowed ? 0u : ZANVER_NO_WIDE;
}

void allow_wide_blocks(bool allowed) { g_wide_blocks_allowed = allowed; }
