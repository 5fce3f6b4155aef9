#ifndef ZANVER_TESTS_SUPPORT_NARROW_AND_WIDE_H
#define ZANVER_TESTS_SUPPORT_NARROW_AND_WIDE_H

// Tests of the program's streams run twice: with the build's baseline
// kernel ("narrow": SSE2, NEON or the portable one) and with the kernel
// chosen for the processor ("wide": AVX2), through the run's switch
// (io/kernel_switch.h). Where the processor has no kernel beyond the
// baseline the second run is skipped and says why, rather than passing on
// the baseline kernel.
//
//   class Suite : public test_support::NarrowAndWide {};
//   TEST_P(Suite, Something) { ... GetParam() is true when wide ... }
//   INSTANTIATE_TEST_SUITE_P(Name, Suite, testing::Bool(),
//                            narrow_or_wide);

#include <gtest/gtest.h>

#include <string>

#include "convert/kernel_choice.h"

namespace test_support {

class NarrowAndWide : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam() && zanver::fastest_kernel() == zanver::baseline_kernel()) {
      GTEST_SKIP() << "needs a kernel beyond the build's baseline (AVX2), "
                      "which this processor or build lacks";
    }
  }
};

inline std::string narrow_or_wide(const testing::TestParamInfo<bool>& param) {
  return param.param ? "wide" : "narrow";
}

}  // namespace test_support

#endif
