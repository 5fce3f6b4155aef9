#ifndef ZANVER_CLI_ARG_SCAN_H
#define ZANVER_CLI_ARG_SCAN_H

#include "cli/run_options.h"

enum ScanResult {
  SCAN_GO_ON = 0,       // the options are set; the run goes on
  SCAN_USAGE_NOW = 1,   // -h or -? was met: print the usage text and stop
  SCAN_HELP_NOW = 2,    // --help: print the help and stop
  SCAN_VERSION_NOW = 3  // --version: print the version line and stop
};

// How an argument that begins with "/" is read.
enum SlashRule {
  // "/" always starts an option (the rule of DOS and Windows).
  SLASH_ALWAYS_OPTION = 0,
  // "/" starts an option only when the rest of the argument is empty or is
  // one of the option words; any other such argument is a file name, so
  // that absolute paths can be named on POSIX hosts.
  SLASH_OPTION_WORDS_ONLY = 1
};

// Reads argv[1..argc-1] into *options, which should hold its start values.
// An argument that begins with "-" (or with "/", as the rule says) is an
// option: the rest of it is compared as a whole with the option words,
// ignoring the case of a..z; a word that matches none is ignored. The
// first other argument is the input file, the second the output file; any
// further one is ignored. The words --help and --version (in either case)
// count only after "-", never after "/" (on POSIX "/-help" stays a path).
// The scan stops at -h, -?, --help or --version. Prints nothing.
ScanResult scan_arguments(int argc, const char* const* argv, SlashRule rule,
                          RunOptions* options);

// The rule of the host the program runs on.
SlashRule host_slash_rule();

#endif
