#ifndef ZANVER_CLI_PAGER_H
#define ZANVER_CLI_PAGER_H

// Reports one unit about to be written to standard output: its first input
// byte and its width in screen cells (1 or 2). With -p and no output file it
// counts lines of an 80-column screen and, after each 23 lines, shows a
// prompt and waits for a key; Esc ends the run with exit code 4.
// Converters call it once per unit, before writing the unit.
void pager_account(int byte, int width);

// True when pager_account can do anything in this run (-p given and no
// output file named); converters may skip the calls when it is false.
bool pager_active();

// Puts the counters back to their start values (for tests).
void pager_reset();

#endif
