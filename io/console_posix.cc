#include "io/console.h"

int read_key() { return 0; }
void install_interrupt_handler() {}
