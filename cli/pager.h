#ifndef ZANVER_CLI_PAGER_H
#define ZANVER_CLI_PAGER_H

#include "zanver.h"

// Sets the pager up for one conversion through c. When active, c gets the
// pager's unit callback, which, given each unit's first input byte and its
// width in screen cells (1 or 2) before the unit is written, counts lines
// of an 80-column screen from the top of one and asks to stop before the
// unit that comes after 23 lines. When not active, c has no callback.
void pager_setup(zanver_converter* c, bool active);

// What follows that stop: shows the prompt and waits for a key; Esc ends
// the run with exit code 4, any other key starts a new screen.
void pager_prompt();

#endif
