#include "cli/exit_codes.h"
#include "cli/messages.h"
#include "cli/run.h"
#include "io/console.h"
#include "io/text_stream.h"

int main(int argc, char** argv) {
  // Before anything else: a closed standard input must not become the
  // input file, whose bytes would then answer the questions.
  // The arguments are not scanned yet, so even -y does not keep this quiet.
  if (!open_missing_standard_streams()) {
    write_text(standard_error(), MSG_CANT_OPEN_STD_STREAMS);
    end_run(EXIT_NO_INPUT);
  }
  install_interrupt_handler();
  run(argc, argv);
}
