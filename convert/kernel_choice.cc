/*
 * Decides which block kernel can run and hands out its functions. kernel_runs joins what was
 * compiled in with what the processor reports, and the other choices go through it. kernel_blocks
 * and kernel_reading_rules do not ask the processor again, so the kernel given to them must
 * already have passed kernel_runs.
 */
#include "convert/kernel_choice.h"

namespace zanver {

namespace {

bool processor_has_avx2() {
#if ZANVER_KERNEL_AVX2
  // All three are required: AVX2 without BMI or POPCNT counts as no AVX2.
  return __builtin_cpu_supports("avx2") && __builtin_cpu_supports("bmi") &&
         __builtin_cpu_supports("popcnt");
#else
  return false;
#endif
}

bool cpu_has_avx2() {
  // Set once, on the first call, by whichever thread makes it.
  static const bool has = processor_has_avx2();
  return has;
}

}  // namespace

bool kernel_runs(Kernel kernel) {
  switch (kernel) {
    case KERNEL_PORTABLE: return true;
    case KERNEL_SSE2: return ZANVER_KERNEL_SSE2 != 0;
    case KERNEL_AVX2: return cpu_has_avx2();
    case KERNEL_NEON: return ZANVER_KERNEL_NEON != 0;
  }
  // Reached by a value outside the enumerators, which usable_kernel then turns into
  // KERNEL_PORTABLE.
  return false;
}

Kernel baseline_kernel() {
  if (kernel_runs(KERNEL_SSE2)) return KERNEL_SSE2;
  if (kernel_runs(KERNEL_NEON)) return KERNEL_NEON;
  return KERNEL_PORTABLE;
}

Kernel fastest_kernel() {
  return kernel_runs(KERNEL_AVX2) ? KERNEL_AVX2 : baseline_kernel();
}

Kernel usable_kernel(Kernel kernel) {
  return kernel_runs(kernel) ? kernel : KERNEL_PORTABLE;
}

BlocksFn kernel_blocks(Kernel kernel, unsigned direction, bool crlf,
                       bool count) {
  switch (kernel) {
#if ZANVER_KERNEL_SSE2
    case KERNEL_SSE2: return sse2_blocks(direction, crlf, count);
#endif
#if ZANVER_KERNEL_AVX2
    case KERNEL_AVX2: return avx2_blocks(direction, crlf, count);
#endif
#if ZANVER_KERNEL_NEON
    case KERNEL_NEON: return neon_blocks(direction, crlf, count);
#endif
    // A kernel left out of the build has no case and lands here.
    default: return portable_blocks(direction, crlf, count);
  }
}

ReadingRulesFn kernel_reading_rules(Kernel kernel) {
  switch (kernel) {
#if ZANVER_KERNEL_AVX2
    case KERNEL_AVX2: return avx2_reading_rules;
#endif
#if ZANVER_KERNEL_SSE2 && defined(__wasm_simd128__)
    case KERNEL_SSE2: return simd128_reading_rules;
#endif
    // KERNEL_NEON, and KERNEL_SSE2 outside WebAssembly, also get the portable rules.
    default: return portable_reading_rules;
  }
}

const char* kernel_name(Kernel kernel) {
  switch (kernel) {
    case KERNEL_PORTABLE: return "portable";
    case KERNEL_SSE2: return "sse2";
    case KERNEL_AVX2: return "avx2";
    case KERNEL_NEON: return "neon";
  }
  return "?";
}

}  // namespace zanver
