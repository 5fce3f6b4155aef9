// The Windows build converts on the run's thread alone: its toolchain's
// standard library has no threads (the program asks for none there,
// cli/run.cc).

#include "io/pipeline.h"

void convert_on_threads(zanver_converter*, const ConvertJob&, TextStream*,
                        TextStream*) {}

void set_converter_failures(unsigned) {}
