#include "cli/pager.h"

#include "cli/messages.h"
#include "io/console.h"

namespace {

constexpr int SCREEN_COLUMNS = 80;
// The value of line at which the prompt is shown: after 23 line ends.
constexpr int PROMPT_LINE = 24;
constexpr int LF = 10;
constexpr int ESC = 27;

void start_screen(Pager* p) {
  p->column = 0;
  p->line = 1;
}

int pager_unit(void* context, int byte, int width) {
  Pager* p = static_cast<Pager*>(context);
  p->column = static_cast<std::int16_t>(p->column + width);
  // A unit that runs past the last cell starts the next line; its own cells
  // are not carried over. An LF that ends a full line counts once.
  if (p->column > SCREEN_COLUMNS || byte == LF) {
    p->line = static_cast<std::int16_t>(p->line + 1);
    p->column = 0;
  }
  return p->line == PROMPT_LINE ? 1 : 0;
}

}  // namespace

void pager_setup(Pager* pager, zanver_converter* c, bool active,
                 OutputStream* screen) {
  start_screen(pager);
  pager->screen = screen;
  pager->end = PAGER_GOES_ON;
  if (active) zanver_set_unit_callback(c, pager_unit, pager);
}

bool pager_prompt(void* context) {
  Pager* p = static_cast<Pager*>(context);
  OutputStream* out = p->screen;
  write_text(out, PAGER_PROMPT);
  // Seen before the wait, whatever standard output is connected to.
  if (output_flush(out) == IO_INTERRUPTED) {
    p->end = PAGER_INTERRUPTED;
    return false;
  }
  int key = 0;
  if (read_key(&key) != IO_DONE) {
    p->end = PAGER_INTERRUPTED;
    return false;
  }
  write_byte(out, LF);
  if ((key & 0xFF) == ESC) {
    p->end = PAGER_QUIT;
    return false;
  }
  start_screen(p);
  return true;
}
