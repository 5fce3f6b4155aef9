#include "io/interrupt.h"

#include <atomic>
#include <csignal>

namespace {

// Writable for the SIGINT handler (the console's handler thread on
// Windows), which is all that sets them (io/DESIGN.md, "Globals").
volatile std::sig_atomic_t g_interrupted = 0;
std::atomic<long long> g_interrupted_at{0};
static_assert(std::atomic<long long>::is_always_lock_free,
              "the handler may store the time");

}  // namespace

void note_interrupt(long long when_ms) {
  g_interrupted_at.store(when_ms, std::memory_order_relaxed);
  g_interrupted = 1;
}

bool interrupt_pending() { return g_interrupted != 0; }

long long interrupt_time_ms() {
  return g_interrupted_at.load(std::memory_order_relaxed);
}
