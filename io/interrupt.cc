// The keyboard interrupt as a flag, and the end it gives the run.

#include <csignal>

#include "io/console.h"
#include "io/platform.h"
#include "io/stream_parts.h"
#include "io/text_stream.h"

namespace {

volatile std::sig_atomic_t g_interrupted = 0;
RunStepHook g_step_hook = nullptr;

unsigned long long given(const TextStream* s) {
  return s->written + held_bytes(s);
}

// Writes the complete blocks of what s was given that are not written yet,
// through the one write (a console's through the screen's transcoder).
// With the interrupt set, a write that would wait gives up: whatever was
// written before stays.
void write_whole_blocks(TextStream* s) {
  if (s == nullptr || s->write_failed || s->kind == STREAM_MEMORY) return;
  const unsigned long long whole = given(s) / OUTPUT_BLOCK * OUTPUT_BLOCK;
  if (whole <= s->written) return;
  std::size_t done = 0;
  write_parts(s, s->buf, static_cast<std::size_t>(whole - s->written), nullptr,
              0, &done);
}

}  // namespace

void note_interrupt() { g_interrupted = 1; }

bool interrupt_pending() { return g_interrupted != 0; }

void end_on_interrupt() {
  write_whole_blocks(run_output_file());
  write_whole_blocks(run_standard_output());
  restore_console();
  platform_exit(1);
}

void set_run_step_hook(RunStepHook hook) { g_step_hook = hook; }

void run_step(int step) {
  if (g_step_hook != nullptr) {
    const TextStream* out = run_output_file();
    if (out == nullptr) out = run_standard_output();
    if (out == nullptr) {
      g_step_hook(step, 0, 0);
    } else {
      g_step_hook(step, given(out), out->written);
    }
  }
  check_interrupt();
}
