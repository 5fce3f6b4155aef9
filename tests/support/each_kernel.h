#ifndef ZANVER_TESTS_SUPPORT_EACH_KERNEL_H
#define ZANVER_TESTS_SUPPORT_EACH_KERNEL_H

// Tests run once for each of the converters' kernels (portable, SSE2,
// AVX2, NEON). Where the build or the processor lacks a kernel its run is
// skipped and says why, rather than passing on another kernel.
//
//   class Suite : public test_support::EachKernel {};
//   TEST_P(Suite, Something) { ... GetParam() is the Kernel ... }
//   INSTANTIATE_TEST_SUITE_P(Name, Suite, test_support::every_kernel(),
//                            test_support::kernel_test_name);

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "convert/kernel_choice.h"

namespace zanver {

// How GoogleTest prints a kernel (else as a character).
inline void PrintTo(Kernel kernel, std::ostream* os) {
  *os << kernel_name(kernel);
}

}  // namespace zanver

namespace test_support {

inline std::string kernel_test_name(
    const testing::TestParamInfo<zanver::Kernel>& param) {
  return zanver::kernel_name(param.param);
}

inline testing::internal::ParamGenerator<zanver::Kernel> every_kernel() {
  return testing::Values(zanver::KERNEL_PORTABLE, zanver::KERNEL_SSE2,
                         zanver::KERNEL_AVX2, zanver::KERNEL_NEON);
}

class EachKernel : public testing::TestWithParam<zanver::Kernel> {
 protected:
  void SetUp() override {
    if (!zanver::kernel_runs(GetParam())) {
      GTEST_SKIP() << "needs the " << zanver::kernel_name(GetParam())
                   << " kernel, which this processor or build lacks";
    }
  }
};

}  // namespace test_support

#endif
