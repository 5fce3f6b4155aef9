// The program with a hook on the steps of its run's streams (RunStep in
// io/io_status.h), for the interrupt tests:
//
//   ZANVER_STEP_LOG=path ZANVER_STEP_INTERRUPT=n write_steps_probe ARGS...
//
// runs zanver with ARGS, appends one line per step to path ("STEP GIVEN
// WRITTEN": the step and the bytes of output given and written so far),
// and raises SIGINT at the n-th of them (none when n is 0 or unset). The
// run meets the interrupt right there, so it must leave exactly the
// complete 1024-byte blocks of the GIVEN bytes logged at that step, or the
// WRITTEN ones when more were written already.

#include <fcntl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "cli/run.h"

namespace {

int g_log = -1;
long g_interrupt_at = 0;
long g_steps = 0;

void on_step(int step, unsigned long long given, unsigned long long written) {
  char line[80];
  const int n =
      std::snprintf(line, sizeof line, "%d %llu %llu\n", step, given, written);
  if (g_log >= 0 && write(g_log, line, static_cast<std::size_t>(n)) != n) {
    std::abort();
  }
  if (++g_steps == g_interrupt_at) std::raise(SIGINT);
}

}  // namespace

int main(int argc, char** argv) {
  const char* log = std::getenv("ZANVER_STEP_LOG");
  const char* at = std::getenv("ZANVER_STEP_INTERRUPT");
  if (log != nullptr) {
    g_log = open(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
  }
  if (at != nullptr) g_interrupt_at = std::strtol(at, nullptr, 10);
  run(argc, argv, on_step);
}
