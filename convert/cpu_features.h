#ifndef ZANVER_CONVERT_CPU_FEATURES_H
#define ZANVER_CONVERT_CPU_FEATURES_H

// Work on 64 bytes at a time with AVX-512 (F, BW, VBMI2: byte compress and
// expand) and BMI2, on x86-64 processors that have them: the reading rules
// (convert/text_rules.h) and the converters' block loop
// (convert/block_loop_avx512.h). Builds for other machines, for Windows
// (where GCC does not align the stack for 64-byte values) leave it out; so do
// ZANVER_SIMD_SSE2 and ZANVER_SIMD_NONE (CMake: -DZANVER_SIMD=SSE2 or
// NONE). ZANVER_SIMD_AVX512 makes a target without it an error.

#if defined(__x86_64__) && defined(__GNUC__) && !defined(_WIN32) && \
    !defined(ZANVER_SIMD_SSE2) && !defined(ZANVER_SIMD_NONE)
#define ZANVER_WIDE_BLOCKS 1
#else
#define ZANVER_WIDE_BLOCKS 0
#endif
#if defined(ZANVER_SIMD_AVX512) && !ZANVER_WIDE_BLOCKS
#error \
    "ZANVER_SIMD=AVX512: this target has no AVX-512 code (x86-64, GCC or Clang, not Windows)"
#endif

namespace zanver {

// Whether this build has the wide code and the processor can run it. The
// processor is asked once; the answer never changes, so any thread may
// ask at any time.
bool cpu_has_wide_blocks();

}  // namespace zanver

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
  __attribute__((target("avx512f,avx512bw,avx512vbmi2,bmi2,popcnt")))
#endif

#endif
