#ifndef ZANVER_CONVERT_CPU_FEATURES_H
#define ZANVER_CONVERT_CPU_FEATURES_H

// Work on 64 bytes at a time with AVX-512 (F, BW, VBMI2: byte compress and
// expand) and BMI2, on x86-64 processors that have them: the reading rules
// (convert/text_rules.h) and the converters' block loop
// (convert/block_loop_avx512.h); and with AVX2 on those that have that:
// the converters' block loop (convert/block_loop_avx2.h). Builds for other
// machines, for Windows (where GCC does not align the stack for 32- and
// 64-byte values) leave both out; so do ZANVER_SIMD_SSE2 and
// ZANVER_SIMD_NONE (CMake: -DZANVER_SIMD=SSE2 or NONE), and
// ZANVER_SIMD_AVX2 leaves out the AVX-512 code. ZANVER_SIMD_AVX512 and
// ZANVER_SIMD_AVX2 make a target without that code an error.

#if defined(__x86_64__) && defined(__GNUC__) && !defined(_WIN32) && \
    !defined(ZANVER_SIMD_SSE2) && !defined(ZANVER_SIMD_NONE)
#define ZANVER_AVX2_BLOCKS 1
#else
#define ZANVER_AVX2_BLOCKS 0
#endif
#if ZANVER_AVX2_BLOCKS && !defined(ZANVER_SIMD_AVX2)
#define ZANVER_WIDE_BLOCKS 1
#else
#define ZANVER_WIDE_BLOCKS 0
#endif
#if defined(ZANVER_SIMD_AVX512) && !ZANVER_WIDE_BLOCKS
#error \
    "ZANVER_SIMD=AVX512: this target has no AVX-512 code (x86-64, GCC or Clang, not Windows)"
#endif
#if defined(ZANVER_SIMD_AVX2) && !ZANVER_AVX2_BLOCKS
#error \
    "ZANVER_SIMD=AVX2: this target has no AVX2 code (x86-64, GCC or Clang, not Windows)"
#endif

namespace zanver {

// Whether this build has the wide code and the processor can run it. The
// processor is asked once; the answer never changes, so any thread may
// ask at any time.
bool cpu_has_wide_blocks();

// The converters' block loops, from the narrowest. LOOP_NARROW tests 16
// bytes at a time: SSE2 on x86-64, NEON on AArch64, else one byte at a
// time (convert/block_loop.h); it is in every build and on every
// processor.
enum BlockLoop : unsigned char {
  LOOP_NARROW = 0,
  LOOP_AVX2 = 1,    // convert/block_loop_avx2.h
  LOOP_AVX512 = 2,  // convert/block_loop_avx512.h
};
constexpr unsigned BLOCK_LOOPS = 3;

// Whether this build has the loop and the processor can run it; asked of
// the processor once, like cpu_has_wide_blocks.
bool cpu_has_block_loop(BlockLoop loop);
// The fastest loop that cpu_has_block_loop allows.
BlockLoop fastest_block_loop();
// loop where cpu_has_block_loop allows it, else LOOP_NARROW.
BlockLoop usable_block_loop(BlockLoop loop);

}  // namespace zanver

#if ZANVER_AVX2_BLOCKS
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
#define ZANVER_AVX2_TARGET __attribute__((target("avx2,bmi,popcnt")))
#endif

#endif
