// Fuzzes scan_arguments: the input is split at zero bytes into the words
// of an argument list (the program name comes first), scanned under both
// rules for a leading "/", and compared with a model of the scan.

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cli/arg_scan.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

// The option words and what each sets; only a..z fold to A..Z.
struct Word {
  const char* text;
  int action;  // 0 usage, 1..5 the mode, 6 Y, 7 P, 8 U, 9 S, 10 V,
               // 11 --help, 12 --version (after "-" only), 13 W,
               // 16, 17 the modes 6, 7
};
const Word kWords[] = {{"H", 0},      {"?", 0},         {"A", 1},  {"AJ", 2},
                       {"AB", 3},     {"J", 4},         {"B", 5},  {"Y", 6},
                       {"P", 7},      {"U", 8},         {"S", 9},  {"V", 10},
                       {"-HELP", 11}, {"-VERSION", 12}, {"W", 13}, {"WJ", 16},
                       {"WB", 17}};

// The action of an option argument's word (its first character left out).
int word_action(const std::string& arg) {
  const std::string w = arg.substr(1);
  std::string up = w;
  for (char& c : up) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  }
  for (const Word& k : kWords) {
    if (up == k.text) return k.text[0] == '-' && arg[0] != '-' ? -1 : k.action;
  }
  return -1;
}

struct Expected {
  ScanResult result = SCAN_GO_ON;
  RunOptions options;
};

Expected model(const std::vector<std::string>& args, SlashRule rule) {
  Expected e;
  for (std::size_t i = 1; i < args.size(); ++i) {
    const std::string& a = args[i];
    const bool slash = !a.empty() && a[0] == '/';
    const bool option = (!a.empty() && a[0] == '-') ||
                        (slash && (rule == SLASH_ALWAYS_OPTION ||
                                   a.size() == 1 || word_action(a) >= 0));
    if (option) {
      switch (word_action(a)) {
        case -1: break;
        case 0: e.result = SCAN_USAGE_NOW; return e;
        case 11: e.result = SCAN_HELP_NOW; return e;
        case 12: e.result = SCAN_VERSION_NOW; return e;
        case 6: e.options.assume_yes = 1; break;
        case 7: e.options.pause = 1; break;
        case 8: e.options.user_chars = 1; break;
        case 9: e.options.space_subst = 1; break;
        case 10: e.options.verbose = 1; break;
        case 13: e.options.write_utf8 = 1; break;
        case 16:
        case 17:
          e.options.mode = static_cast<std::int16_t>(word_action(a) - 10);
          break;
        default: e.options.mode = static_cast<std::int16_t>(word_action(a));
      }
      continue;
    }
    if (i > 32767) continue;
    if (e.options.input_arg == 0) {
      e.options.input_arg = static_cast<std::int16_t>(i);
    } else if (e.options.output_arg == 0) {
      e.options.output_arg = static_cast<std::int16_t>(i);
    }
  }
  return e;
}

bool same(const RunOptions& a, const RunOptions& b) {
  return a.mode == b.mode && a.pause == b.pause &&
         a.assume_yes == b.assume_yes && a.user_chars == b.user_chars &&
         a.space_subst == b.space_subst && a.verbose == b.verbose &&
         a.write_utf8 == b.write_utf8 && a.input_arg == b.input_arg &&
         a.output_arg == b.output_arg;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  std::vector<std::string> args = {"zanver"};
  if (size > 0) {
    args.emplace_back();
    for (std::size_t i = 0; i < size; ++i) {
      if (data[i] == 0) {
        args.emplace_back();
      } else {
        args.back().push_back(static_cast<char>(data[i]));
      }
    }
  }
  std::vector<const char*> argv;
  for (const std::string& a : args) argv.push_back(a.c_str());
  argv.push_back(nullptr);
  const int argc = static_cast<int>(args.size());

  for (const SlashRule rule : {SLASH_ALWAYS_OPTION, SLASH_OPTION_WORDS_ONLY}) {
    RunOptions got;
    const ScanResult result = scan_arguments(argc, argv.data(), rule, &got);
    const Expected want = model(args, rule);
    FUZZ_CHECK(result == want.result);
    FUZZ_CHECK(same(got, want.options));
    // Whatever the words, the record holds only values it can hold.
    FUZZ_CHECK(got.mode >= ANALYSE && got.mode <= UTF8_TO_BIG5);
    FUZZ_CHECK(got.input_arg >= 0 && got.input_arg < argc);
    FUZZ_CHECK(got.output_arg == 0 || got.output_arg > got.input_arg);
  }
  return 0;
}
