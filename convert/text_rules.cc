/*
 * Applies the reading rules by handing the buffer to the chosen kernel's own routine.
 */
#include "convert/text_rules.h"

#include "convert/kernel_choice.h"

namespace zanver {

unsigned char* apply_reading_rules(unsigned char* p, unsigned char* end,
                                   bool* stopped, unsigned kernel) {
  // The kernel is settled before the lookup, on each call, so no choice is kept between buffers.
  return kernel_reading_rules(usable_kernel(static_cast<Kernel>(kernel)))(
      p, end, stopped);
}

}  // namespace zanver
