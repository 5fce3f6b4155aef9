#ifndef ZANVER_IO_KERNEL_SWITCH_H
#define ZANVER_IO_KERNEL_SWITCH_H

// The run's on/off switch of the kernel the library chooses for the
// processor (AVX2 where it has it) for its reading rules and its
// converters: off, they take the build's baseline kernel (SSE2, NEON or
// the portable one).

// ZANVER_NO_WIDE when the chosen kernel is not allowed, else 0: added to
// the flags of every converter and reading of the run.
unsigned kernel_flag();
// A test seam: false makes the run use the baseline kernel, true the
// chosen one again.
void allow_fastest_kernel(bool allowed);

#endif
