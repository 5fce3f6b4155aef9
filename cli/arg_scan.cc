#include "cli/arg_scan.h"

#include <cstdint>

#include "io/host.h"

namespace {

enum WordAction {
  WORD_NONE = 0,
  WORD_USAGE,
  WORD_HELP,
  WORD_VERSION,
  WORD_MODE,
  WORD_YES,
  WORD_PAUSE,
  WORD_USER_CHARS,
  WORD_SPACE_SUBST,
  WORD_VERBOSE,
  WORD_WRITE_UTF8
};

struct OptionWord {
  const char* word;  // upper case
  WordAction action;
  std::int16_t mode;  // for WORD_MODE
};

constexpr OptionWord OPTION_WORDS[] = {
    {"H", WORD_USAGE, 0},
    {"?", WORD_USAGE, 0},
    {"A", WORD_MODE, ANALYSE},
    {"AJ", WORD_MODE, ANALYSE_TO_SJIS},
    {"AB", WORD_MODE, ANALYSE_TO_BIG5},
    {"J", WORD_MODE, TO_SJIS},
    {"B", WORD_MODE, TO_BIG5},
    {"Y", WORD_YES, 0},
    {"P", WORD_PAUSE, 0},
    {"U", WORD_USER_CHARS, 0},
    {"S", WORD_SPACE_SUBST, 0},
    {"V", WORD_VERBOSE, 0},
    {"W", WORD_WRITE_UTF8, 0},
    {"WJ", WORD_MODE, UTF8_TO_SJIS},
    {"WB", WORD_MODE, UTF8_TO_BIG5},
    // --help and --version: the words after the first "-".
    {"-HELP", WORD_HELP, 0},
    {"-VERSION", WORD_VERSION, 0},
};

// The words that count only after "-": a "/" before them makes no option.
bool dash_only(const OptionWord& w) { return w.word[0] == '-'; }

// Only a..z fold to A..Z; no other byte changes.
char upper_ascii(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

// Both strings must end together: "ajx" against "AJ" leaves an x over and fails, so a prefix never
// matches.
bool same_word(const char* typed, const char* word) {
  for (; *typed != '\0' && *word != '\0'; ++typed, ++word) {
    if (upper_ascii(*typed) != *word) return false;
  }
  return *typed == '\0' && *word == '\0';
}

// The word of an option argument (its first character, "-" or "/",
// left out), or null.
const OptionWord* find_word(const char* arg) {
  for (const OptionWord& w : OPTION_WORDS) {
    if (same_word(arg + 1, w.word) && (arg[0] == '-' || !dash_only(w))) {
      return &w;
    }
  }
  return nullptr;
}

bool is_option(const char* arg, SlashRule rule) {
  if (arg[0] == '-') return true;
  if (arg[0] != '/') return false;
  if (rule == SLASH_ALWAYS_OPTION) return true;
  return arg[1] == '\0' || find_word(arg) != nullptr;
}

}  // namespace

ScanResult scan_arguments(int argc, const char* const* argv, SlashRule rule,
                          RunOptions* options) {
  for (int i = 1; i < argc; ++i) {
    const char* arg = argv[i];
    if (is_option(arg, rule)) {
      const OptionWord* w = find_word(arg);
      if (w == nullptr) continue;  // unknown words are ignored
      switch (w->action) {
        case WORD_USAGE: return SCAN_USAGE_NOW;
        case WORD_HELP: return SCAN_HELP_NOW;
        case WORD_VERSION: return SCAN_VERSION_NOW;
        case WORD_MODE: options->mode = w->mode; break;
        case WORD_YES: options->assume_yes = 1; break;
        case WORD_PAUSE: options->pause = 1; break;
        case WORD_USER_CHARS: options->user_chars = 1; break;
        case WORD_SPACE_SUBST: options->space_subst = 1; break;
        case WORD_VERBOSE: options->verbose = 1; break;
        case WORD_WRITE_UTF8: options->write_utf8 = 1; break;
        case WORD_NONE: break;
      }
      continue;
    }
    // Positions are kept in 16 bits; a file name beyond that reach is
    // ignored like a third one.
    if (i > INT16_MAX) continue;
    if (options->input_arg == 0) {
      options->input_arg = static_cast<std::int16_t>(i);
    } else if (options->output_arg == 0) {
      options->output_arg = static_cast<std::int16_t>(i);
    }
  }
  return SCAN_GO_ON;
}

SlashRule host_slash_rule() {
  return slash_always_starts_option() ? SLASH_ALWAYS_OPTION
                                      : SLASH_OPTION_WORDS_ONLY;
}
