/*
 * Hands the argument list to run, which ends the process itself and never returns.
 */
#include "cli/run.h"

int main(int argc, char** argv) { run(argc, argv); }
