#ifndef ZANVER_CLI_PAGER_H
#define ZANVER_CLI_PAGER_H

#include <cstdint>

#include "io/output_stream.h"
#include "zanver.h"

// How the pager ended the conversion, if it did.
enum PagerEnd {
  PAGER_GOES_ON = 0,
  PAGER_QUIT = 1,        // Esc at the prompt
  PAGER_INTERRUPTED = 2  // the interrupt ended the wait, or the prompt
};

// The pager's state: the context of its callbacks.
struct Pager {
  std::int16_t column;   // cells used on the current screen line
  std::int16_t line;     // current screen line since the start or a prompt
  OutputStream* screen;  // standard output, where the prompt goes
  int end;               // PagerEnd
};

// Sets the pager up for one conversion through c. When active, c gets the
// pager's unit callback, which, given each unit's first input byte and its
// width in screen cells (1 or 2) before the unit is written, counts lines
// of an 80-column screen from the top of one and asks to stop before the
// unit that comes after 23 lines. When not active, c has no callback.
void pager_setup(Pager* pager, zanver_converter* c, bool active,
                 OutputStream* screen);

// What follows that stop (a StopHandler, its context the Pager): shows
// the prompt on the screen stream and waits for a key. Any key but Esc
// starts a new screen and goes on (true); Esc, or the interrupt, ends the
// conversion (false), and pager->end says which.
bool pager_prompt(void* pager);

#endif
