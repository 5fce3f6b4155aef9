/* The layouts the package's JavaScript reads from the WebAssembly memory
 * (zanver_api.js): checked when the library is built with Emscripten. */
#include <stddef.h>

#include "zanver.h"

_Static_assert(offsetof(zanver_detection, code) == 0 &&
                   offsetof(zanver_detection, reason) == 4 &&
                   offsetof(zanver_detection, byte_offset) == 8 &&
                   offsetof(zanver_detection, byte_value) == 16 &&
                   offsetof(zanver_detection, scanned_code) == 20 &&
                   offsetof(zanver_detection, implausible) == 24 &&
                   sizeof(zanver_detection) == 32,
               "zanver_detection as zanver_api.js reads it");
_Static_assert(sizeof(zanver_counts) == 7 * 8 &&
                   offsetof(zanver_counts, lone) == 6 * 8,
               "zanver_counts as zanver_api.js reads it");
