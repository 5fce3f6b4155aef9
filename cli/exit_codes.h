#ifndef ZANVER_CLI_EXIT_CODES_H
#define ZANVER_CLI_EXIT_CODES_H

// The exit codes of a run. Every run ends through the run's end
// (cli/run.cc) with one of them
// (or is killed by a signal other than the keyboard interrupt).
enum ExitCode {
  EXIT_DONE = 0,       // converted; also after the usage text
  EXIT_NO_INPUT = 1,   // input can't be opened or read, or no memory to read
                       // or detect it; keyboard interrupt
  EXIT_DECLINED = 2,   // the overwrite question was answered no
  EXIT_NO_OUTPUT = 3,  // output can't be opened or written, or no memory to
                       // write or convert it
  EXIT_PAGER_QUIT = 4  // Esc at the pager prompt
};

#endif
