// The library's opening calls with their arguments from the fuzz input: a
// converter or a detector opens exactly when the direction is in range,
// every flag known and the out-parameter there; otherwise the call says
// ZANVER_INVALID (or NULL with EINVAL, for the version 2 calls) and
// leaves a null. Also the direction for a code, and the version calls.

#include <cerrno>
#include <cstring>

#include "tests/fuzz/fuzz_api_args.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  fuzz::Args a{data, size};
  FUZZ_CHECK(zanver_version_number() == ZANVER_VERSION_NUMBER);
  FUZZ_CHECK(std::strlen(zanver_version_string()) >= 5);
  while (!a.empty()) {
    const unsigned call = a.byte() % 5;
    const int number = a.number();
    const unsigned flags = a.flags();
    const bool no_out = a.null();
    const bool direction_ok =
        number >= ZANVER_COPY && number <= ZANVER_UTF8_TO_BIG5;
    switch (call) {
      case 0: {
        zanver_converter* c = nullptr;
        const int r =
            zanver_converter_open(no_out ? nullptr : &c,
                                  static_cast<zanver_direction>(number), flags);
        const bool valid = !no_out && direction_ok && fuzz::known(flags);
        FUZZ_CHECK(r == (valid ? ZANVER_OK : ZANVER_INVALID) ||
                   (valid && r == ZANVER_NO_MEMORY));
        FUZZ_CHECK((c != nullptr) == (r == ZANVER_OK));
        zanver_converter_close(c);
        break;
      }
      case 1: {
        errno = 0;
        zanver_converter* c = zanver_open(number, flags);
        const bool valid = direction_ok && fuzz::known(flags);
        FUZZ_CHECK(c != nullptr || errno == (valid ? ENOMEM : EINVAL));
        FUZZ_CHECK(valid || c == nullptr);
        zanver_close(c);
        break;
      }
      case 2: {
        zanver_detector* d = nullptr;
        const int r = zanver_detector_open(no_out ? nullptr : &d, flags);
        const bool valid = !no_out && fuzz::known(flags);
        FUZZ_CHECK(r == (valid ? ZANVER_OK : ZANVER_INVALID) ||
                   (valid && r == ZANVER_NO_MEMORY));
        FUZZ_CHECK((d != nullptr) == (r == ZANVER_OK));
        zanver_detector_close(d);
        break;
      }
      case 3: {
        errno = 0;
        zanver_detector* d = zanver_detector_new(flags);
        const bool valid = fuzz::known(flags);
        FUZZ_CHECK(d != nullptr || errno == (valid ? ENOMEM : EINVAL));
        FUZZ_CHECK(valid || d == nullptr);
        zanver_detector_free(d);
        break;
      }
      default: {
        zanver_direction direction = ZANVER_COPY;
        zanver_detection found{};
        found.code = static_cast<zanver_code>(number);
        found.reason = static_cast<int>(flags & 7u);
        const int r =
            zanver_direction_for(&found, no_out ? nullptr : &direction);
        const bool stored = found.reason == ZANVER_REASON_UTF16_BOM ||
                            found.reason == ZANVER_REASON_NUL_BYTES;
        // The code is checked first, whatever the reason.
        const bool valid =
            !no_out && number >= ZANVER_NONE && number <= ZANVER_BIG5;
        FUZZ_CHECK(r == (valid ? ZANVER_OK : ZANVER_INVALID));
        if (valid && stored) FUZZ_CHECK(direction == ZANVER_COPY_AS_STORED);
        if (valid && !stored) {
          const zanver_direction want[] = {ZANVER_COPY, ZANVER_SJIS_TO_BIG5,
                                           ZANVER_BIG5_TO_SJIS};
          FUZZ_CHECK(direction == want[number]);
        }
        break;
      }
    }
  }
  return 0;
}
