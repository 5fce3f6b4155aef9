#include "cli/exit_codes.h"
#include "cli/run.h"
#include "io/console.h"
#include "io/text_stream.h"

int main(int argc, char** argv) {
  // Before anything else: a closed standard input must not become the
  // input file, whose bytes would then answer the questions.
  if (!open_missing_standard_streams()) end_run(EXIT_NO_INPUT);
  install_interrupt_handler();
  run(argc, argv);
}
