#ifndef ZANVER_CLI_RUN_OPTIONS_H
#define ZANVER_CLI_RUN_OPTIONS_H

#include <cstdint>

// Conversion mode chosen on the command line.
enum ConvMode : std::int16_t {
  ANALYSE = 1,          // -a (the default)
  ANALYSE_TO_SJIS = 2,  // -aj
  ANALYSE_TO_BIG5 = 3,  // -ab
  TO_SJIS = 4,          // -j
  TO_BIG5 = 5,          // -b
  UTF8_TO_SJIS = 6,     // -wj
  UTF8_TO_BIG5 = 7      // -wb
};

// The settings of one run, a local of run(): the argument scan fills it;
// afterwards it is only read, and passed to whatever needs it. Flags hold
// 0 or 1; the *_arg fields are positions in the argument list (0 = none).
struct RunOptions {
  std::int16_t mode = ANALYSE;
  std::int16_t pause = 0;
  std::int16_t assume_yes = 0;
  std::int16_t user_chars = 0;
  std::int16_t space_subst = 0;
  std::int16_t verbose = 0;     // -v: say what was done after the run
  std::int16_t write_utf8 = 0;  // -w: UTF-8 in place of the other code
  std::int16_t input_arg = 0;
  std::int16_t output_arg = 0;
};

#endif
