// The keyboard interrupt's block writer and who may change what the
// output streams on disk files hold.

#include <atomic>

#include "io/group_writer.h"
#include "io/platform.h"
#include "io/stream_parts.h"
#include "io/text_stream.h"

namespace {

// Who may change what the streams on disk files hold (pass bytes on, move
// the rest): the run, or, once and for good, the interrupt's handler. An
// interrupt that comes while the run is at it is left pending, and the run
// hands over once what the streams hold is whole again.
enum Writer {
  WRITER_NONE = 0,
  WRITER_RUN = 1,
  WRITER_RUN_INTERRUPTED = 2,  // the run, with an interrupt waiting
  WRITER_INTERRUPT = 3
};
std::atomic<int> g_disk_writer{WRITER_NONE};
static_assert(ATOMIC_INT_LOCK_FREE == 2, "the signal handler needs it");

WriteStepHook g_write_step_hook = nullptr;

// The interrupt's share of one stream: the group handed off to the writer
// thread, if it is not written yet, then the complete blocks held before
// the last byte. A buffer of one block passes a full block on only when
// the next byte comes, so the block that ends with the last byte stays
// held.
void write_blocks_held(TextStream* s) {
  if (s == nullptr || s->capacity <= OUTPUT_BLOCK || s->write_failed) return;
  if (!finish_group_on_interrupt(s)) return;
  std::atomic_signal_fence(std::memory_order_acquire);
  const std::size_t held = held_bytes(s);
  if (held == 0) return;
  const std::size_t n = (held - 1) / OUTPUT_BLOCK * OUTPUT_BLOCK;
  if (n > 0) platform_write_all(s->handle, s->buf, n);
}

}  // namespace

void write_step(int step, bool whole) {
  if (g_write_step_hook != nullptr) g_write_step_hook(step, whole);
}

void set_write_step_hook(WriteStepHook hook) { g_write_step_hook = hook; }

void claim_disk_writer(const TextStream* s) {
  if (!on_disk(s)) return;
  int none = WRITER_NONE;
  if (!g_disk_writer.compare_exchange_strong(none, WRITER_RUN)) {
    // The interrupt's handler, on a thread of its own, has taken over and
    // is about to end the process.
    platform_yield_to_interrupt();
  }
}

void release_disk_writer(const TextStream* s) {
  if (!on_disk(s)) return;
  int run = WRITER_RUN;
  if (g_disk_writer.compare_exchange_strong(run, WRITER_NONE)) return;
  // An interrupt came meanwhile and waits: it takes its course now.
  g_disk_writer.store(WRITER_NONE);
  platform_yield_to_interrupt();
}

bool interrupt_waiting() {
  return g_disk_writer.load() == WRITER_RUN_INTERRUPTED;
}

bool write_complete_blocks_on_interrupt(bool may_wait) {
  int state = WRITER_NONE;
  while (!g_disk_writer.compare_exchange_strong(state, WRITER_INTERRUPT)) {
    if (state == WRITER_INTERRUPT) {
      // Another handler has taken over and ends the process.
      if (!may_wait) return false;
      platform_yield_to_interrupt();
    }
    // The run is changing what a stream holds: it hands over when done.
    if (state == WRITER_RUN) {
      g_disk_writer.compare_exchange_strong(state, WRITER_RUN_INTERRUPTED);
    }
    if (!may_wait) return false;
    platform_pause_briefly();
    state = WRITER_NONE;
  }
  write_blocks_held(run_output_file());
  write_blocks_held(run_standard_output());
  return true;
}
