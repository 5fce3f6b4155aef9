#ifndef ZANVER_IO_AVX512_SWITCH_H
#define ZANVER_IO_AVX512_SWITCH_H

// The run's on/off switch of the library's AVX2 and AVX-512 code for its
// reading rules and its converters.

// ZANVER_NO_WIDE when that code is not allowed, else 0: added to
// the flags of every converter and reading of the run.
unsigned wide_code_flag();
// A test seam: false makes the run use the other code, true the AVX-512
// code again where the processor has it.
void allow_wide_blocks(bool allowed);

#endif
