#ifndef ZANVER_IO_AVX512_SWITCH_H
#define ZANVER_IO_AVX512_SWITCH_H

// The run's on/off switch of the AVX-512 code (convert/cpu_features.h) for
// its reading rules and its converters.

#include "convert/cpu_features.h"

// Whether the run uses the wide code: the processor has it and it is
// allowed.
bool wide_blocks_enabled();
// A test seam: false makes the run use the other code, true the wide code
// again where the processor has it.
void allow_wide_blocks(bool allowed);

#endif
