#include "cli/pager.h"

#include <cstdint>

#include "cli/exit_codes.h"
#include "cli/messages.h"
#include "io/console.h"
#include "io/text_stream.h"

namespace {

constexpr int SCREEN_COLUMNS = 80;
// The value of line at which the prompt is shown: after 23 line ends.
constexpr int PROMPT_LINE = 24;
constexpr int LF = 10;
constexpr int ESC = 27;

std::int16_t column = 0;  // cells used on the current screen line
std::int16_t line = 1;    // current screen line since the start or a prompt

void start_screen() {
  column = 0;
  line = 1;
}

int pager_unit(void*, int byte, int width) {
  column = static_cast<std::int16_t>(column + width);
  // A unit that runs past the last cell starts the next line; its own cells
  // are not carried over. An LF that ends a full line counts once.
  if (column > SCREEN_COLUMNS || byte == LF) {
    line = static_cast<std::int16_t>(line + 1);
    column = 0;
  }
  return line == PROMPT_LINE ? 1 : 0;
}

}  // namespace

void pager_setup(zanver_converter* c, bool active) {
  start_screen();
  if (active) zanver_set_unit_callback(c, pager_unit, nullptr);
}

void pager_prompt() {
  TextStream* out = standard_output();
  write_text(out, PAGER_PROMPT);
  // Seen before the wait, whatever standard output is connected to.
  flush_stream(out);
  const int key = read_key();
  write_byte(out, LF);
  if ((key & 0xFF) == ESC) {
    close_all_files();
    end_run(EXIT_PAGER_QUIT);
  }
  start_screen();
}
