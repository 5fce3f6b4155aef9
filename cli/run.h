#ifndef ZANVER_CLI_RUN_H
#define ZANVER_CLI_RUN_H

#include "cli/detect_input.h"
#include "cli/run_options.h"
#include "io/text_stream.h"

// The whole run for the argument list: scan, open, ask, detect, convert,
// close, report. Every path ends through end_run.
[[noreturn]] void run(int argc, const char* const* argv);

// Writes the usage text to standard output, closes the files and ends the
// run (exit code 0, or 3 and "can't write standard output", not with -y,
// when standard output can't be written).
[[noreturn]] void print_usage(bool assume_yes);

// The direction of conversion (a zanver_direction) for a mode (a ConvMode)
// and what the detection found (all zero where it did not run), from the
// library's table.
int choose_direction(int mode, const zanver_detection& found);

// Converts in to out in direction with the options' -u and -s, through the
// pager when -p was given and no output file named. With counts not null
// the converter counts what it does into *counts (on the run's thread
// alone, whose converter sees every character).
void convert_text(int direction, const RunOptions& options, TextStream* in,
                  TextStream* out, zanver_counts* counts = nullptr);

#endif
