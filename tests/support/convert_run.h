#ifndef ZANVER_TESTS_SUPPORT_CONVERT_RUN_H
#define ZANVER_TESTS_SUPPORT_CONVERT_RUN_H

// The converters' unit tests run them through the library, over memory,
// with the text rules of the program's files.

#include <string>

#include "convert/kernel_choice.h"
#include "convert/zanver_internal.h"
#include "tests/support/hex.h"

namespace test_support {

// A unit callback that never stops.
inline int count_units(void* context, int, int) {
  ++*static_cast<long*>(context);
  return 0;
}

// Converts the bytes in direction (a zanver_direction) with -u and -s as
// given, the reading rules and LF as CR LF. With paged every character
// goes through the character step, as on the pager's path; kernel is the
// block loop's and the reading rules' for the rest (where the processor
// has it, else the portable one). With counts, the converter's
// counts are added to *counts.
inline std::string convert_in_memory(
    int direction, const std::string& in, bool u, bool s, bool paged,
    zanver::Kernel kernel = zanver::fastest_kernel(),
    zanver_counts* counts = nullptr) {
  zanver::ConvertSettings settings{u, s, true, kernel};
  zanver_converter c;
  zanver::init_converter(&c, direction, settings, true);
  c.counting = counts != nullptr;
  long units = 0;
  if (paged) zanver_set_unit_callback(&c, count_units, &units);
  std::string out(ZANVER_MAX_OUTPUT(in.size()) + 8, '\0');
  const unsigned char* p = reinterpret_cast<const unsigned char*>(in.data());
  std::size_t left = in.size();
  unsigned char* o = reinterpret_cast<unsigned char*>(&out[0]);
  std::size_t room = out.size();
  zanver_convert(&c, &p, &left, &o, &room);
  zanver_flush(&c, &o, &room);
  out.resize(out.size() - room);
  if (counts != nullptr) {
    zanver_counts n{};
    zanver_converter_counts(&c, &n, sizeof n);
    counts->characters += n.characters;
    counts->converted += n.converted;
    counts->folded += n.folded;
    counts->unmapped += n.unmapped;
    counts->user_defined += n.user_defined;
    counts->invalid += n.invalid;
    counts->lone += n.lone;
  }
  return out;
}

}  // namespace test_support

#endif
