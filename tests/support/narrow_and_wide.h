#ifndef ZANVER_TESTS_SUPPORT_NARROW_AND_WIDE_H
#define ZANVER_TESTS_SUPPORT_NARROW_AND_WIDE_H

// Tests run twice: with the narrow code (16-byte compares, or single bytes)
// and with the AVX-512 code. Where the processor lacks AVX-512 the second
// run is skipped and says why, rather than passing on the narrow code.
//
//   class Suite : public test_support::NarrowAndWide {};
//   TEST_P(Suite, Something) { ... GetParam() is true when wide ... }
//   INSTANTIATE_TEST_SUITE_P(Name, Suite, testing::Bool(),
//                            narrow_or_wide);

#include <gtest/gtest.h>

#include <string>

#include "convert/cpu_features.h"

namespace test_support {

class NarrowAndWide : public testing::TestWithParam<bool> {
 protected:
  void SetUp() override {
    if (GetParam() && !zanver::cpu_has_wide_blocks()) {
      GTEST_SKIP() << "needs AVX-512 (F, BW, VBMI2) and BMI2, which this "
                      "processor or build lacks";
    }
  }
};

inline std::string narrow_or_wide(const testing::TestParamInfo<bool>& param) {
  return param.param ? "wide" : "narrow";
}

}  // namespace test_support

#endif
