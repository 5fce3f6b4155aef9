#ifndef ZANVER_CLI_SUMMARY_H
#define ZANVER_CLI_SUMMARY_H

#include <cstddef>

#include "zanver.h"

// What a run did, for -v.
struct RunSummary {
  int mode;                // ConvMode
  int direction;           // zanver_direction of the converter that ran
  zanver_detection found;  // the detection's record (analysing modes)
  unsigned char first[4];  // the input's first bytes as stored, for a
                           // byte-order mark
  zanver_counts counts;    // the converter's counts
  bool space_subst;        // -s
};

// A line of text built in place, without allocating: what does not fit
// is cut off (the longest summary line takes less than half of it).
struct SummaryLine {
  char text[512];
  std::size_t size;
};

// The line -v writes on the error stream after the run, with its "\n":
//   BIG5 -> Shift-JIS: 12,345 characters, 120 folded, 3 without a
//     counterpart (**)
//   copied: looks like UTF-8
//   copied: not BIG5 after all (few level 1 characters), such as Latin-2
//     or Cyrillic
//   copied byte for byte: UTF-16 (byte-order mark FF FE)
// and the others README lists. Zero-terminated in line->text.
void summary_line(const RunSummary& s, SummaryLine* line);

#endif
