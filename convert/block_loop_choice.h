#ifndef ZANVER_CONVERT_BLOCK_LOOP_CHOICE_H
#define ZANVER_CONVERT_BLOCK_LOOP_CHOICE_H

// The converters' unpaged loop as the converter's settings choose it
// (ConvertSettings::loop, a BlockLoop of convert/cpu_features.h).

#include "convert/block_loop.h"
#include "convert/block_loop_avx2.h"
#include "convert/block_loop_avx512.h"
#include "convert/cpu_features.h"

namespace zanver {

// convert_blocks, convert_blocks_avx2 or convert_blocks_wide, by loop.
template <class Blocks>
unsigned char* convert_blocks_chosen(const Blocks& blocks, unsigned loop,
                                     const unsigned char*& p,
                                     const unsigned char* const end,
                                     unsigned char* o) {
  switch (loop) {
    case LOOP_AVX512: return convert_blocks_wide(blocks, p, end, o);
    case LOOP_AVX2: return convert_blocks_avx2(blocks, p, end, o);
    default: return convert_blocks(blocks, p, end, o);
  }
}

}  // namespace zanver

#endif
