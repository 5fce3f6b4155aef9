/*
 * Builds the one-line report of a run by appending pieces of text to a caller's fixed buffer. The
 * direction decides the form: one that has a name gives the conversion report with its counts, and
 * any other gives the copy report, worded from the detection's reason. Both forms append through
 * the same bounded helper, so the order of the calls is the order of the words. Nothing is kept
 * between calls; the state is in the line passed along.
 */
#include "cli/summary.h"

#include "cli/run_options.h"

namespace {

// Keeps size at 511 or less and text[size] zero, so a further call can go on from there. Text past
// the limit is dropped without a sign to the caller. text must not be null.
void add(SummaryLine* line, const char* text) {
  while (*text != '\0' && line->size + 1 < sizeof line->text) {
    line->text[line->size++] = *text++;
  }
  line->text[line->size] = '\0';
}

const char* code_name(int code) {
  return code == ZANVER_BIG5 ? "BIG5" : code == ZANVER_SJIS ? "Shift-JIS" : "";
}

// n with a comma between each group of three digits: 12,345.
void add_number(SummaryLine* line, unsigned long long n) {
  // A 64-bit n has at most 20 digits, and with 6 commas and the final zero takes 27 bytes of out.
  char digits[32];
  int count = 0;
  // Digits come out lowest first. The test is at the end so that 0 still gives one digit.
  do {
    digits[count++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  char out[40];
  std::size_t at = 0;
  for (int i = count - 1; i >= 0; --i) {
    out[at++] = digits[i];
    // i is the number of digits still to come, so a comma follows when that is a multiple of
    // three. For 12345, '2' is written at i = 3 and gets the comma; at i = 0 none is added.
    if (i > 0 && i % 3 == 0) out[at++] = ',';
  }
  out[at] = '\0';
  add(line, out);
}

// "1 character", "2 characters": n and the noun, plural but for 1.
void add_count(SummaryLine* line, unsigned long long n, const char* noun) {
  add_number(line, n);
  add(line, " ");
  add(line, noun);
  if (n != 1) add(line, "s");
}

// "few level 1 characters" for the tests the scan's code failed.
void add_failed_tests(SummaryLine* line, unsigned bits) {
  // The order here is the order of the words in the report, whatever the bits' values.
  const struct {
    unsigned bit;
    const char* words;
  } tests[] = {
      {ZANVER_IMPLAUSIBLE_BROKEN_LEADS, "broken characters"},
      {ZANVER_IMPLAUSIBLE_NO_LOW_TRAILS, "no second bytes 0x40-0x7E"},
      {ZANVER_IMPLAUSIBLE_FEW_LEVEL1, "few level 1 characters"},
      {ZANVER_IMPLAUSIBLE_MANY_LOW_TRAILS, "almost all second bytes 0x40-0x7E"},
  };
  bool first = true;
  for (const auto& t : tests) {
    if ((bits & t.bit) == 0) continue;
    if (!first) add(line, ", ");
    add(line, t.words);
    first = false;
  }
}

// What the text more likely is, after the scan's code failed those tests.
const char* likely_code(unsigned bits) {
  // Tested first, so it decides even when the few-level-1 bit is set as well.
  if ((bits & ZANVER_IMPLAUSIBLE_NO_LOW_TRAILS) != 0) {
    return "such as GB2312, EUC-JP or EUC-KR";
  }
  if ((bits & (ZANVER_IMPLAUSIBLE_FEW_LEVEL1 |
               ZANVER_IMPLAUSIBLE_MANY_LOW_TRAILS)) != 0) {
    return "such as Latin-2 or Cyrillic";
  }
  // Reached when broken characters are the only failed test.
  return "some other code";
}

// "not BIG5 after all: few level 1 characters", for the other code taken.
void add_second_choice(SummaryLine* line, const zanver_detection& d) {
  add(line, "not ");
  add(line, code_name(d.scanned_code));
  add(line, " after all: ");
  add_failed_tests(line, d.implausible);
}

// "BIG5 -> Shift-JIS" and the like for a converting direction, else null.
const char* direction_name(int direction) {
  switch (direction) {
    case ZANVER_BIG5_TO_SJIS: return "BIG5 -> Shift-JIS";
    case ZANVER_SJIS_TO_BIG5: return "Shift-JIS -> BIG5";
    case ZANVER_BIG5_TO_UTF8: return "BIG5 -> UTF-8";
    case ZANVER_SJIS_TO_UTF8: return "Shift-JIS -> UTF-8";
    case ZANVER_UTF8_TO_SJIS: return "UTF-8 -> Shift-JIS";
    case ZANVER_UTF8_TO_BIG5: return "UTF-8 -> BIG5";
    // Null makes summary_line report a copy, so a new converting direction needs its case here.
    default: return nullptr;
  }
}

// Needs a direction that direction_name knows, since its result goes to add unchecked.
void conversion(const RunSummary& s, SummaryLine* line) {
  const bool into_utf8 =
      s.direction == ZANVER_BIG5_TO_UTF8 || s.direction == ZANVER_SJIS_TO_UTF8;
  const bool from_utf8 =
      s.direction == ZANVER_UTF8_TO_SJIS || s.direction == ZANVER_UTF8_TO_BIG5;
  add(line, direction_name(s.direction));
  // With -j or -b the user named the code, so the detection's record is not consulted.
  if (s.mode == TO_SJIS || s.mode == TO_BIG5) {
    add(line, s.mode == TO_SJIS ? " (-j)" : " (-b)");
  } else if (s.found.reason == ZANVER_REASON_OTHER_CODE) {
    add(line, " (");
    add_second_choice(line, s.found);
    add(line, ")");
  }
  const zanver_counts& n = s.counts;
  add(line, ": ");
  add_count(line, n.characters, "character");
  add(line, ", ");
  add_number(line, n.folded);
  add(line, " folded, ");
  add_number(line, n.unmapped);
  add(line, " without a counterpart");
  if (into_utf8) {
    add(line, s.space_subst ? " (U+3000)" : " (U+FFFD)");
  } else {
    add(line, s.space_subst ? " (full-width space)" : " (**)");
  }
  if (n.user_defined > 0) {
    add(line, ", ");
    add_count(line, n.user_defined, "PC-98 user-defined character");
  }
  // Both kinds of broken input are reported as one sum: 2 invalid and 1 lone give "3 broken
  // characters".
  if (n.invalid + n.lone > 0) {
    add(line, ", ");
    add_count(line, n.invalid + n.lone, "broken character");
    add(line, into_utf8   ? " written as U+FFFD"
              : from_utf8 ? " written as **"
                          : " copied as they stand");
  }
}

// Reads all four bytes of b. The UTF-32 tests must come first, because FF FE 00 00 also begins
// with the UTF-16 mark FF FE.
const char* byte_order_mark(const unsigned char* b) {
  if (b[0] == 0 && b[1] == 0) return "UTF-32 (byte-order mark 00 00 FE FF)";
  if (b[0] == 0xFF && b[2] == 0 && b[3] == 0) {
    return "UTF-32 (byte-order mark FF FE 00 00)";
  }
  return b[0] == 0xFF ? "UTF-16 (byte-order mark FF FE)"
                      : "UTF-16 (byte-order mark FE FF)";
}

void copy(const RunSummary& s, SummaryLine* line) {
  const zanver_detection& d = s.found;
  switch (d.reason) {
    case ZANVER_REASON_UTF16_BOM:
      add(line, "copied byte for byte: ");
      add(line, byte_order_mark(s.first));
      return;
    case ZANVER_REASON_NUL_BYTES:
      add(line,
          "copied byte for byte: UTF-16 or other text with 0x00 bytes "
          "(1 in 8 or more)");
      return;
    case ZANVER_REASON_UTF8_BOM:
      add(line, "copied: UTF-8 with a byte-order mark");
      return;
    case ZANVER_REASON_UTF8: add(line, "copied: looks like UTF-8"); return;
    case ZANVER_REASON_IMPLAUSIBLE:
      add(line, "copied: not ");
      add(line, code_name(d.scanned_code));
      add(line, " after all (");
      add_failed_tests(line, d.implausible);
      add(line, "), ");
      add(line, likely_code(d.implausible));
      return;
    case ZANVER_REASON_BYTE:
    case ZANVER_REASON_OTHER_CODE:
      // -aj or -ab, on the code it does not convert from.
      add(line, "copied: ");
      // code is the code finally taken; scanned_code, named in the brackets, is the one given up
      // for it.
      add(line, code_name(d.code));
      if (d.reason == ZANVER_REASON_OTHER_CODE) {
        add(line, " (");
        add_second_choice(line, d);
        add(line, ")");
      }
      add(line, ", which ");
      add(line, s.mode == ANALYSE_TO_SJIS ? "-aj" : "-ab");
      add(line, " does not convert");
      return;
    default: add(line, "copied: nothing decisive, such as plain ASCII");
  }
}

}  // namespace

void summary_line(const RunSummary& s, SummaryLine* line) {
  // add appends at size, so the line is emptied first; the caller need not set it up, and can use
  // it again.
  line->size = 0;
  line->text[0] = '\0';
  if (direction_name(s.direction) != nullptr) {
    conversion(s, line);
  } else {
    copy(s, line);
  }
  add(line, "\n");
}
