#ifndef ZANVER_CONVERT_KNOWN_FLAGS_H
#define ZANVER_CONVERT_KNOWN_FLAGS_H

// The flags the library takes: one set for the converters and the
// detectors alike (a detector ignores the converter's flags, a converter
// the detector's), so that one set of flags serves both. Any other bit is
// refused by every call.

#include "zanver_private.h"

namespace zanver {

constexpr unsigned ALL_FLAGS = ZANVER_DOS_TEXT | ZANVER_USER_CHARS |
                               ZANVER_FULLWIDTH_SPACE | ZANVER_DETECT_UTF8 |
                               ZANVER_CRLF_OUTPUT | ZANVER_NO_WIDE |
                               ZANVER_NO_COUNTS | ZANVER_DETECT_PLAUSIBLE |
                               ZANVER_DETECT_UTF16 | ZANVER_WRITE_UTF8;

inline bool known_flags(unsigned flags) { return (flags & ~ALL_FLAGS) == 0; }

}  // namespace zanver

#endif
