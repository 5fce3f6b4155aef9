#ifndef ZANVER_TESTS_SUPPORT_BLOCK_LOOPS_H
#define ZANVER_TESTS_SUPPORT_BLOCK_LOOPS_H

// Tests run once for each of the converters' block loops (narrow, AVX2,
// AVX-512). Where the build or the processor lacks a loop its run is
// skipped and says why, rather than passing on another loop.
//
//   class Suite : public test_support::EachBlockLoop {};
//   TEST_P(Suite, Something) { ... GetParam() is the BlockLoop ... }
//   INSTANTIATE_TEST_SUITE_P(Name, Suite, test_support::every_block_loop(),
//                            test_support::block_loop_name);

#include <gtest/gtest.h>

#include <ostream>
#include <string>

#include "convert/cpu_features.h"

namespace zanver {

// How GoogleTest prints a loop (else as a character).
inline void PrintTo(BlockLoop loop, std::ostream* os) { *os << int{loop}; }

}  // namespace zanver

namespace test_support {

inline std::string block_loop_name(
    const testing::TestParamInfo<zanver::BlockLoop>& param) {
  switch (param.param) {
    case zanver::LOOP_AVX2: return "avx2";
    case zanver::LOOP_AVX512: return "avx512";
    default: return "narrow";
  }
}

inline testing::internal::ParamGenerator<zanver::BlockLoop> every_block_loop() {
  return testing::Values(zanver::LOOP_NARROW, zanver::LOOP_AVX2,
                         zanver::LOOP_AVX512);
}

class EachBlockLoop : public testing::TestWithParam<zanver::BlockLoop> {
 protected:
  void SetUp() override {
    if (!zanver::cpu_has_block_loop(GetParam())) {
      GTEST_SKIP() << "needs the " << block_loop_name({GetParam(), 0})
                   << " code, which this processor or build lacks";
    }
  }
};

}  // namespace test_support

#endif
