#ifndef ZANVER_CONVERT_TEXT_RULES_H
#define ZANVER_CONVERT_TEXT_RULES_H

namespace zanver {

// The MS-DOS reading rules on a buffer: every CR (0x0D) is dropped, and
// the text ends before the first 0x1A.

// Applies them to [p, end) in place: the kept bytes are packed at p.
// Returns their end; sets *stopped when a 0x1A was met (nothing from it
// on is kept), with the code of kernel (a Kernel of
// convert/kernels/kernel.h; the portable one where kernel_runs does not
// allow it).
unsigned char* apply_reading_rules(unsigned char* p, unsigned char* end,
                                   bool* stopped, unsigned kernel);

}  // namespace zanver

#endif
