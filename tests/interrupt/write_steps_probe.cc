// The program with a hook on the steps of the write path (see WriteStep in
// io/text_stream.h), for tests/interrupt/write_steps.py:
//
//   ZANVER_STEP_LOG=path ZANVER_STEP_INTERRUPT=n write_steps_probe ARGS...
//
// runs zanver with ARGS, appends one line per step of the run's thread to
// path ("blocks 2" or "whole 2": the kind of pass and the step number),
// and raises SIGINT at the n-th of them (none when n is 0 or unset). With
// ZANVER_WRITER_DELAY=6 or 7, the writer thread of a disk file waits a
// tenth of a second at that step of every group it writes (6: handed off,
// not begun; 7: begun), so that the run's steps come while the group is in
// that state.
//
// The steps of converting a large file on several threads (ParallelStep
// in io/parallel_convert.h) are logged too ("parallel 1 GIVEN": the step
// and the bytes of output given so far), and ZANVER_PARALLEL_INTERRUPT=n
// raises SIGINT at the n-th of them.

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "cli/exit_codes.h"
#include "cli/run.h"
#include "io/console.h"
#include "io/parallel_convert.h"
#include "io/text_stream.h"

namespace {

int g_log = -1;
long g_interrupt_at = 0;
long g_steps = 0;
int g_writer_delay = 0;
long g_parallel_interrupt_at = 0;
long g_parallel_steps = 0;

void log_line(const char* line, int n) {
  if (g_log >= 0 && write(g_log, line, static_cast<std::size_t>(n)) != n) {
    std::abort();
  }
}

void on_parallel_step(int step, unsigned long long given) {
  char line[64];
  log_line(line, std::snprintf(line, sizeof line, "parallel %d %llu\n", step,
                               given));
  if (++g_parallel_steps == g_parallel_interrupt_at) std::raise(SIGINT);
}

void on_step(int step, bool whole) {
  if (step >= WRITE_STEP_GROUP_WOKEN) {
    // On the writer thread: not counted, the run's steps are.
    if (step == g_writer_delay) {
      const struct timespec delay = {0, 100 * 1000 * 1000};
      nanosleep(&delay, nullptr);
    }
    return;
  }
  char line[32];
  log_line(line, std::snprintf(line, sizeof line, "%s %d\n",
                               whole ? "whole" : "blocks", step));
  if (++g_steps == g_interrupt_at) std::raise(SIGINT);
}

}  // namespace

int main(int argc, char** argv) {
  if (!open_missing_standard_streams()) end_run(EXIT_NO_INPUT);
  const char* log = std::getenv("ZANVER_STEP_LOG");
  const char* at = std::getenv("ZANVER_STEP_INTERRUPT");
  if (log != nullptr) {
    g_log = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  }
  if (at != nullptr) g_interrupt_at = std::strtol(at, nullptr, 10);
  const char* delay = std::getenv("ZANVER_WRITER_DELAY");
  if (delay != nullptr) {
    g_writer_delay = static_cast<int>(std::strtol(delay, nullptr, 10));
  }
  const char* parallel_at = std::getenv("ZANVER_PARALLEL_INTERRUPT");
  if (parallel_at != nullptr) {
    g_parallel_interrupt_at = std::strtol(parallel_at, nullptr, 10);
  }
  set_write_step_hook(on_step);
  set_parallel_step_hook(on_parallel_step);
  install_interrupt_handler();
  run(argc, argv);
}
