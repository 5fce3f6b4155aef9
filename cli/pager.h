#ifndef ZANVER_CLI_PAGER_H
#define ZANVER_CLI_PAGER_H

// The converters' unit callback (zanver_unit_fn) for standard output: given
// each unit's first input byte and its width in screen cells (1 or 2)
// before the unit is written, it counts lines of an 80-column screen and
// asks to stop before the unit that comes after 23 lines.
int pager_unit(void* context, int byte, int width);

// What follows that stop: shows the prompt and waits for a key; Esc ends
// the run with exit code 4, any other key starts a new screen.
void pager_prompt();

// True when the pager has work in this run (-p given and no output file
// named); without it no callback is set.
bool pager_active();

// Puts the counters back to their start values (for tests).
void pager_reset();

#endif
