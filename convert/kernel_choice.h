#ifndef ZANVER_CONVERT_KERNEL_CHOICE_H
#define ZANVER_CONVERT_KERNEL_CHOICE_H

// Which block kernels (convert/kernels/) this build has, and the choice
// among them: the one place outside the kernel files that names an
// instruction set. The portable kernel is in every build. SSE2 is in
// every x86-64 build (and the WebAssembly one, through Emscripten's SSE2
// header), NEON in every AArch64 build; AVX2 in x86-64 builds with GCC or
// Clang, not Windows (where GCC does not align the stack for 32-byte
// values), chosen when a converter is opened where the processor has it.
// The build option ZANVER_SIMD (CMakeLists.txt) leaves kernels out:
// ZANVER_SIMD_SSE2 the AVX2 kernel, ZANVER_SIMD_NONE all but the portable
// one; ZANVER_SIMD_AVX2 and ZANVER_SIMD_NEON make a target without that
// kernel an error.

#include "convert/kernels/kernel.h"

#if defined(__SSE2__) && !defined(ZANVER_SIMD_NONE)
#define ZANVER_KERNEL_SSE2 1
#else
#define ZANVER_KERNEL_SSE2 0
#endif
#if defined(__x86_64__) && defined(__GNUC__) && !defined(_WIN32) && \
    !defined(ZANVER_SIMD_SSE2) && !defined(ZANVER_SIMD_NONE)
#define ZANVER_KERNEL_AVX2 1
#else
#define ZANVER_KERNEL_AVX2 0
#endif
#if defined(__aarch64__) && defined(__ARM_NEON) && !defined(ZANVER_SIMD_NONE)
#define ZANVER_KERNEL_NEON 1
#else
#define ZANVER_KERNEL_NEON 0
#endif
#if defined(ZANVER_SIMD_AVX2) && !ZANVER_KERNEL_AVX2
#error \
    "ZANVER_SIMD=AVX2: this target has no AVX2 kernel (x86-64, GCC or Clang, not Windows)"
#endif
#if defined(ZANVER_SIMD_NEON) && !ZANVER_KERNEL_NEON
#error "ZANVER_SIMD=NEON: this target has no NEON kernel (AArch64)"
#endif

namespace zanver {

// Whether this build has the kernel and the processor can run it. The
// processor is asked once; the answer never changes, so any thread may ask
// at any time.
bool kernel_runs(Kernel kernel);
// The fastest kernel that kernel_runs allows: AVX2, else SSE2 or NEON,
// else the portable one.
Kernel fastest_kernel();
// The fastest kernel that needs nothing of the processor beyond what the
// build targets: SSE2 or NEON, else the portable one (ZANVER_NO_WIDE).
Kernel baseline_kernel();
// kernel where kernel_runs allows it, else the portable one.
Kernel usable_kernel(Kernel kernel);
// The block loop of a kernel that kernel_runs allows, for a direction (a
// BlockDirectionIndex), with LF as it stands or as CR LF, not counting or
// counting; and its reading rules.
BlocksFn kernel_blocks(Kernel kernel, unsigned direction, bool crlf,
                       bool count);
ReadingRulesFn kernel_reading_rules(Kernel kernel);
// "portable", "sse2", "avx2" or "neon".
const char* kernel_name(Kernel kernel);

}  // namespace zanver

#endif
