#ifndef ZANVER_CLI_RUN_H
#define ZANVER_CLI_RUN_H

#include "detect/detect_code.h"
#include "io/text_stream.h"

// A converter: reads in up to END_OF_INPUT, writing as it goes, and calls
// pager_account once for every unit before writing it.
using Converter = void (*)(TextStream* in, TextStream* out);

// The whole run for the argument list: scan, open, ask, detect, convert,
// close, report. Every path ends through end_run.
[[noreturn]] void run(int argc, const char* const* argv);

// Writes the usage text to standard output, closes the files and ends the
// run (exit code 0, or 3 when standard output can't be written).
[[noreturn]] void print_usage();

// The converter for a mode and a detected kind; mode is a ConvMode.
Converter choose_converter(int mode, InputKind kind);

// Passes the input to the output unchanged apart from the text rules.
void copy_through(TextStream* in, TextStream* out);

#endif
