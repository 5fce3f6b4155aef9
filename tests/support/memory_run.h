#ifndef ZANVER_TESTS_SUPPORT_MEMORY_RUN_H
#define ZANVER_TESTS_SUPPORT_MEMORY_RUN_H

// Helpers shared by the unit tests: bytes shown as hex, and a converter run
// over memory streams with chosen settings.

#include <string>

#include "cli/pager.h"
#include "cli/run_options.h"
#include "io/text_stream.h"

namespace test_support {

// "A4 40 0D 0A": bytes as readable hex, for failure messages.
inline std::string hex(const std::string& bytes) {
  static const char digits[] = "0123456789ABCDEF";
  std::string out;
  for (unsigned char b : bytes) {
    if (!out.empty()) out.push_back(' ');
    out.push_back(digits[b >> 4]);
    out.push_back(digits[b & 15]);
  }
  return out;
}

// An input stream over the bytes, which must outlive it.
inline TextStream* memory_input(const std::string& bytes) {
  return open_memory_input(reinterpret_cast<const unsigned char*>(bytes.data()),
                           bytes.size());
}

using Converter = void (*)(TextStream* in, TextStream* out);

// Runs convert from the bytes in to memory with -u, -s and -p as given and
// no output file, then puts the settings and the pager back. With paged
// the pager counts; inputs shorter than a screenful never prompt.
inline std::string convert_in_memory(Converter convert, const std::string& in,
                                     bool u, bool s, bool paged) {
  const RunOptions saved = run_options;
  run_options = RunOptions();
  run_options.user_chars = u ? 1 : 0;
  run_options.space_subst = s ? 1 : 0;
  run_options.pause = paged ? 1 : 0;
  pager_reset();
  TextStream* src = memory_input(in);
  std::string sink;
  TextStream* dst = open_memory_output(&sink);
  convert(src, dst);
  close_memory_stream(dst);
  close_memory_stream(src);
  pager_reset();
  run_options = saved;
  return sink;
}

}  // namespace test_support

#endif
