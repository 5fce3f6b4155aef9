#include "cli/arg_scan.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Scanned {
  ScanResult result;
  RunOptions options;
};

Scanned scan(std::vector<const char*> args, SlashRule rule) {
  args.insert(args.begin(), "zanver");
  Scanned s{SCAN_GO_ON, RunOptions{}};
  s.result = scan_arguments(static_cast<int>(args.size()), args.data(), rule,
                            &s.options);
  return s;
}

std::string describe(const std::vector<const char*>& args) {
  std::string d;
  for (const char* a : args) d += std::string("[") + a + "]";
  return d;
}

// The expected record, with the fields in the order of RunOptions.
struct Want {
  int mode, pause, yes, user, space, input, output;
};

void expect_options(const RunOptions& got, const Want& w,
                    const std::string& what) {
  EXPECT_EQ(got.mode, w.mode) << what;
  EXPECT_EQ(got.pause, w.pause) << what;
  EXPECT_EQ(got.assume_yes, w.yes) << what;
  EXPECT_EQ(got.user_chars, w.user) << what;
  EXPECT_EQ(got.space_subst, w.space) << what;
  EXPECT_EQ(got.input_arg, w.input) << what;
  EXPECT_EQ(got.output_arg, w.output) << what;
}

// Cases that read the same under both "/" rules.
TEST(ArgScan, OptionWordsFilesAndOrder) {
  struct Case {
    std::vector<const char*> args;
    Want want;
  } cases[] = {
      {{}, {ANALYSE, 0, 0, 0, 0, 0, 0}},
      {{"in"}, {ANALYSE, 0, 0, 0, 0, 1, 0}},
      {{"in", "out"}, {ANALYSE, 0, 0, 0, 0, 1, 2}},
      {{"in", "out", "third"}, {ANALYSE, 0, 0, 0, 0, 1, 2}},
      // Options and files mixed in any order.
      {{"-p", "in", "-y", "out", "-u", "x", "-s"}, {ANALYSE, 1, 1, 1, 1, 2, 4}},
      // Every mode word, either case, either prefix.
      {{"-aj"}, {ANALYSE_TO_SJIS, 0, 0, 0, 0, 0, 0}},
      {{"-AJ"}, {ANALYSE_TO_SJIS, 0, 0, 0, 0, 0, 0}},
      {{"-aJ"}, {ANALYSE_TO_SJIS, 0, 0, 0, 0, 0, 0}},
      {{"/aj"}, {ANALYSE_TO_SJIS, 0, 0, 0, 0, 0, 0}},
      {{"/Ab"}, {ANALYSE_TO_BIG5, 0, 0, 0, 0, 0, 0}},
      {{"-J"}, {TO_SJIS, 0, 0, 0, 0, 0, 0}},
      {{"/b"}, {TO_BIG5, 0, 0, 0, 0, 0, 0}},
      {{"-b", "-A"}, {ANALYSE, 0, 0, 0, 0, 0, 0}},
      // The last mode wins; flags are only ever set.
      {{"-j", "-b"}, {TO_BIG5, 0, 0, 0, 0, 0, 0}},
      {{"/P", "/Y", "/U", "/S", "-y"}, {ANALYSE, 1, 1, 1, 1, 0, 0}},
      // Unknown words are options that do nothing, never file names.
      {{"-ajx", "--a", "-", "-x", "-", "in"}, {ANALYSE, 0, 0, 0, 0, 6, 0}},
      {{"-", "/", "in", "out"}, {ANALYSE, 0, 0, 0, 0, 3, 4}},
      {{"-hx", "-?x", "-h?", "in"}, {ANALYSE, 0, 0, 0, 0, 4, 0}},
      // Only a..z fold: a non-ASCII byte is not a letter's other case.
      {{"-\xC1", "in"}, {ANALYSE, 0, 0, 0, 0, 2, 0}},
      // "-" begins an option whatever follows, a path included.
      {{"-/tmp/x", "in"}, {ANALYSE, 0, 0, 0, 0, 2, 0}},
      // Names that only look like options elsewhere are files.
      {{"h", "aj"}, {ANALYSE, 0, 0, 0, 0, 1, 2}},
      {{""}, {ANALYSE, 0, 0, 0, 0, 1, 0}},
  };
  for (SlashRule rule : {SLASH_ALWAYS_OPTION, SLASH_OPTION_WORDS_ONLY}) {
    for (const Case& c : cases) {
      const Scanned s = scan(c.args, rule);
      const std::string what =
          describe(c.args) + " rule " + std::to_string(rule);
      EXPECT_EQ(s.result, SCAN_GO_ON) << what;
      expect_options(s.options, c.want, what);
    }
  }
}

TEST(ArgScan, HelpStopsTheScanWhereItStands) {
  struct Case {
    std::vector<const char*> args;
    Want want;  // the record as far as the scan got
  } cases[] = {
      {{"-h"}, {ANALYSE, 0, 0, 0, 0, 0, 0}},
      {{"-H"}, {ANALYSE, 0, 0, 0, 0, 0, 0}},
      {{"/?"}, {ANALYSE, 0, 0, 0, 0, 0, 0}},
      {{"-?"}, {ANALYSE, 0, 0, 0, 0, 0, 0}},
      {{"/h"}, {ANALYSE, 0, 0, 0, 0, 0, 0}},
      {{"in", "-j", "-h", "out", "-p"}, {TO_SJIS, 0, 0, 0, 0, 1, 0}},
      {{"-y", "in", "out", "/?"}, {ANALYSE, 0, 1, 0, 0, 2, 3}},
  };
  for (SlashRule rule : {SLASH_ALWAYS_OPTION, SLASH_OPTION_WORDS_ONLY}) {
    for (const Case& c : cases) {
      const Scanned s = scan(c.args, rule);
      const std::string what =
          describe(c.args) + " rule " + std::to_string(rule);
      EXPECT_EQ(s.result, SCAN_USAGE_NOW) << what;
      expect_options(s.options, c.want, what);
    }
  }
}

// --help and --version, in either case, stop the scan like -h; only after
// "-": "/-help" is a path on POSIX and an unknown option on Windows, and
// near misses are unknown options.
TEST(ArgScan, LongHelpAndVersion) {
  struct Case {
    std::vector<const char*> args;
    ScanResult result;
    int input;  // input_arg as far as the scan got
  } cases[] = {
      {{"--help"}, SCAN_HELP_NOW, 0},
      {{"--HELP", "in"}, SCAN_HELP_NOW, 0},
      {{"in", "--Help", "-h"}, SCAN_HELP_NOW, 1},
      {{"--version"}, SCAN_VERSION_NOW, 0},
      {{"in", "--VERSION", "--help"}, SCAN_VERSION_NOW, 1},
      {{"-h", "--version"}, SCAN_USAGE_NOW, 0},
      {{"---help", "--helps", "-help", "--vers", "in"}, SCAN_GO_ON, 5},
  };
  for (SlashRule rule : {SLASH_ALWAYS_OPTION, SLASH_OPTION_WORDS_ONLY}) {
    for (const Case& c : cases) {
      const Scanned s = scan(c.args, rule);
      const std::string what =
          describe(c.args) + " rule " + std::to_string(rule);
      EXPECT_EQ(s.result, c.result) << what;
      EXPECT_EQ(s.options.input_arg, c.input) << what;
    }
  }
  for (const char* slashed : {"/-help", "/-VERSION", "/--help"}) {
    const Scanned always = scan({slashed, "in"}, SLASH_ALWAYS_OPTION);
    EXPECT_EQ(always.result, SCAN_GO_ON) << slashed;
    EXPECT_EQ(always.options.input_arg, 2) << slashed;
    const Scanned words = scan({slashed, "in"}, SLASH_OPTION_WORDS_ONLY);
    EXPECT_EQ(words.result, SCAN_GO_ON) << slashed;
    EXPECT_EQ(words.options.input_arg, 1) << slashed;
  }
}

// The UTF-8 words: -w with every mode (a flag, only ever set, whatever
// mode comes before or after it), -wj and -wb as modes that the last mode
// word replaces or that replace it, with -u and -s; unknown neighbours
// are ignored; "/w" and "/wb" are options under both rules.
TEST(ArgScan, Utf8Words) {
  struct Case {
    std::vector<const char*> args;
    int mode, write_utf8, user, space, input;
  } cases[] = {
      {{"-w", "in"}, ANALYSE, 1, 0, 0, 2},
      {{"-a", "-W"}, ANALYSE, 1, 0, 0, 0},
      {{"-w", "-aj"}, ANALYSE_TO_SJIS, 1, 0, 0, 0},
      {{"-ab", "/w"}, ANALYSE_TO_BIG5, 1, 0, 0, 0},
      {{"-w", "-j"}, TO_SJIS, 1, 0, 0, 0},
      {{"-b", "-w", "-w"}, TO_BIG5, 1, 0, 0, 0},
      {{"-wj", "in"}, UTF8_TO_SJIS, 0, 0, 0, 2},
      {{"-WB"}, UTF8_TO_BIG5, 0, 0, 0, 0},
      {{"/wB", "-u", "-s"}, UTF8_TO_BIG5, 0, 1, 1, 0},
      {{"-u", "-wJ", "-s", "-w"}, UTF8_TO_SJIS, 1, 1, 1, 0},
      {{"-wj", "-wb"}, UTF8_TO_BIG5, 0, 0, 0, 0},
      {{"-wj", "-a"}, ANALYSE, 0, 0, 0, 0},
      {{"-j", "-wj"}, UTF8_TO_SJIS, 0, 0, 0, 0},
      {{"-wx", "-jw", "-wjb", "-w8", "--w", "in"}, ANALYSE, 0, 0, 0, 6},
  };
  for (SlashRule rule : {SLASH_ALWAYS_OPTION, SLASH_OPTION_WORDS_ONLY}) {
    for (const Case& c : cases) {
      const Scanned s = scan(c.args, rule);
      const std::string what =
          describe(c.args) + " rule " + std::to_string(rule);
      EXPECT_EQ(s.result, SCAN_GO_ON) << what;
      EXPECT_EQ(s.options.mode, c.mode) << what;
      EXPECT_EQ(s.options.write_utf8, c.write_utf8) << what;
      EXPECT_EQ(s.options.user_chars, c.user) << what;
      EXPECT_EQ(s.options.space_subst, c.space) << what;
      EXPECT_EQ(s.options.input_arg, c.input) << what;
    }
  }
}

// A leading "/" is read differently by the two rules: with the DOS rule
// every such argument is an option; with the POSIX rule only a lone "/" or
// "/" and an option word is, so absolute paths are file names.
TEST(ArgScan, SlashRuleDecidesBetweenOptionAndPath) {
  struct Case {
    std::vector<const char*> args;
    Want always_option;
    Want words_only;
  } cases[] = {
      {{"/tmp/in.txt", "/tmp/out.txt"},
       {ANALYSE, 0, 0, 0, 0, 0, 0},
       {ANALYSE, 0, 0, 0, 0, 1, 2}},
      {{"/ajx", "in"},
       {ANALYSE, 0, 0, 0, 0, 2, 0},
       {ANALYSE, 0, 0, 0, 0, 1, 2}},
      {{"//", "/j"}, {TO_SJIS, 0, 0, 0, 0, 0, 0}, {TO_SJIS, 0, 0, 0, 0, 1, 0}},
      {{"/y/", "/y"}, {ANALYSE, 0, 1, 0, 0, 0, 0}, {ANALYSE, 0, 1, 0, 0, 1, 0}},
      {{"/help", "/s"},
       {ANALYSE, 0, 0, 0, 1, 0, 0},
       {ANALYSE, 0, 0, 0, 1, 1, 0}},
  };
  for (const Case& c : cases) {
    const std::string what = describe(c.args);
    expect_options(scan(c.args, SLASH_ALWAYS_OPTION).options, c.always_option,
                   what + " always");
    expect_options(scan(c.args, SLASH_OPTION_WORDS_ONLY).options, c.words_only,
                   what + " words only");
  }
  // "/h" stays the help option under both rules; "/hx" is a path on POSIX.
  EXPECT_EQ(scan({"/hx", "/h"}, SLASH_OPTION_WORDS_ONLY).result,
            SCAN_USAGE_NOW);
  EXPECT_EQ(scan({"/hx"}, SLASH_OPTION_WORDS_ONLY).options.input_arg, 1);
}

}  // namespace
