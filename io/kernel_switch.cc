/*
 * Turns one process-wide switch into a converter flag.
 */
#include "io/kernel_switch.h"

#include "zanver_private.h"

namespace {

// Not atomic: never change it while another thread reads it.
bool g_fastest_kernel_allowed = true;

}  // namespace

unsigned kernel_flag() {
  return g_fastest_kernel_allowed ? 0u : ZANVER_NO_WIDE;
}

void allow_fastest_kernel(bool allowed) { g_fastest_kernel_allowed = allowed; }
