#include "cli/run.h"
#include "io/console.h"

int main(int argc, char** argv) {
  install_interrupt_handler();
  run(argc, argv);
}
