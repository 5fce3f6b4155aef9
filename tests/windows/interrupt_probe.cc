// Checks the Windows interrupt handler: after install_interrupt_handler, a
// Ctrl-C or Ctrl-Break event must end the process at the run's next step
// with exit code 1, and what standard output holds in its buffer, less
// than a whole block, must never be written.
//
//   zanver_interrupt_probe c|break > out    (on a console; stdout a file)
//
// Writes "passed on\n" (flushed) and "held\n" (left in the buffer), raises
// the event for its own console, and goes on as a run does, meeting the
// interrupt at each step. Exit code 7 after three seconds of steps means
// the event did not end it.

#include <windows.h>

#include "io/console.h"
#include "io/text_stream.h"

int main(int argc, char** argv) {
  const bool ctrl_break = argc > 1 && argv[1][0] == 'b';
  install_interrupt_handler();
  TextStream* out = standard_output();
  write_text(out, "passed on\n");
  flush_stream(out);
  write_text(out, "held\n");
  GenerateConsoleCtrlEvent(ctrl_break ? CTRL_BREAK_EVENT : CTRL_C_EVENT, 0);
  for (int i = 0; i < 300; ++i) {
    Sleep(10);
    check_interrupt();
  }
  return 7;
}
