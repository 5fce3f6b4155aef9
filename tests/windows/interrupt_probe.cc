// Checks the Windows interrupt handler: after install_interrupt_handler, a
// Ctrl-C or Ctrl-Break event must be noted for the run's thread, which
// meets it at its next step and ends the run as the program does (exit
// code 1, only the complete blocks of its output); the handler itself
// ends nothing. What standard output holds in its buffer, less than a
// whole block, must never be written.
//
//   zanver_interrupt_probe c|break > out    (on a console; stdout a file)
//
// Writes "passed on\n" (flushed) and "held\n" (left in the buffer), raises
// the event for its own console, and goes on as a run does, looking at the
// interrupt at each step. Exit code 7 after three seconds of steps means
// the event was not noted.

#include <windows.h>

#include "io/console.h"
#include "io/interrupt.h"
#include "io/output_stream.h"

int main(int argc, char** argv) {
  const bool ctrl_break = argc > 1 && argv[1][0] == 'b';
  install_interrupt_handler();
  OutputStream* out = output_open_standard_output();
  if (out == nullptr) return 8;
  write_text(out, "passed on\n");
  output_flush(out);
  write_text(out, "held\n");
  GenerateConsoleCtrlEvent(ctrl_break ? CTRL_BREAK_EVENT : CTRL_C_EVENT, 0);
  for (int i = 0; i < 300; ++i) {
    Sleep(10);
    if (interrupt_pending()) {
      output_write_whole_blocks(out);
      platform_exit(1);
    }
  }
  return 7;
}
