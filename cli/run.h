#ifndef ZANVER_CLI_RUN_H
#define ZANVER_CLI_RUN_H

#include "cli/detect_input.h"
#include "cli/pager.h"
#include "cli/run_options.h"
#include "io/input_stream.h"
#include "io/output_stream.h"

// A test seam: called at every step of the run's streams (a block of
// input read, a group of output written; io/io_status.h) with the bytes
// of output given so far (written and held) and written so far, of the
// output file, else of standard output. The interrupt tests raise the
// interrupt there.
using RunStepHook = void (*)(int step, unsigned long long given,
                             unsigned long long written);

// The whole run for the argument list: the standard streams, scan, open,
// ask, detect, convert, close, report. Every path ends the process
// through the run's end (cli/run.cc), the only place that does.
[[noreturn]] void run(int argc, const char* const* argv,
                      RunStepHook hook = nullptr);

// The direction of conversion (a zanver_direction) for a mode (a ConvMode),
// -w and what the detection found (all zero where it did not run), from
// the library's table.
int choose_direction(int mode, bool write_utf8, const zanver_detection& found);

// How convert_text ended.
enum ConvertEnd {
  CONVERT_DONE = 0,       // the streams' statuses tell how they ended
  CONVERT_NO_MEMORY = 1,  // no converter to be had: nothing was converted
  CONVERT_PAGER_END = 2   // the pager ended it (pager->end says how)
};

// Converts in to out in direction with the options' -u and -s, through the
// pager when pager is not null and -p was given and no output file named.
// With counts not null the converter counts what it does into *counts.
// A ConvertEnd.
int convert_text(int direction, const RunOptions& options, InputStream* in,
                 OutputStream* out, zanver_counts* counts = nullptr,
                 Pager* pager = nullptr);

#endif
