#ifndef ZANVER_CONVERT_CPU_FEATURES_H
#define ZANVER_CONVERT_CPU_FEATURES_H

// Work on 64 bytes at a time with AVX-512 (F, BW, VBMI2: byte compress and
// expand) and BMI2, on x86-64 processors that have them: the reading rules
// (convert/text_rules.h) and the converters' block loop
// (convert/wide_blocks.h). Builds for other machines, for Windows (where
// GCC does not align the stack for 64-byte values) and with
// ZANVER_PORTABLE_BLOCK_BITS leave it out; so does ZANVER_NO_WIDE_BLOCKS
// (CMake: -DZANVER_WIDE_BLOCKS=OFF).

#if defined(__x86_64__) && defined(__GNUC__) && !defined(_WIN32) && \
    !defined(ZANVER_PORTABLE_BLOCK_BITS) && !defined(ZANVER_NO_WIDE_BLOCKS)
#define ZANVER_WIDE_BLOCKS 1
#else
#define ZANVER_WIDE_BLOCKS 0
#endif

// Whether this build has the wide code and the processor can run it. The
// processor is asked once; the answer never changes, so any thread may
// ask at any time.
bool cpu_has_wide_blocks();

#if ZANVER_WIDE_BLOCKS
// GCC 12 warns of its own AVX-512 intrinsics ("may be used
// uninitialized") once they are inlined.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif
#include <immintrin.h>
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic pop
#endif

#define ZANVER_WIDE_TARGET \
  __attribute__((target("avx512f,avx512bw,avx512vbmi2,bmi2")))
#endif

#endif
