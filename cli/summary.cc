#include "cli/summary.h"

#include "cli/run_options.h"

namespace {

const char* code_name(int code) {
  return code == ZANVER_BIG5 ? "BIG5" : code == ZANVER_SJIS ? "Shift-JIS" : "";
}

// n with a comma between each group of three digits: 12,345.
std::string number(unsigned long long n) {
  std::string digits = std::to_string(n);
  for (std::size_t at = digits.size(); at > 3; at -= 3) {
    digits.insert(at - 3, ",");
  }
  return digits;
}

// "1 character", "2 characters": n and the noun, plural but for 1.
std::string count_of(unsigned long long n, const char* noun) {
  return number(n) + " " + noun + (n == 1 ? "" : "s");
}

// "(few level 1 characters)" for the tests the scan's code failed.
std::string failed_tests(unsigned bits) {
  std::string out;
  const struct {
    unsigned bit;
    const char* words;
  } tests[] = {
      {ZANVER_IMPLAUSIBLE_BROKEN_LEADS, "broken characters"},
      {ZANVER_IMPLAUSIBLE_NO_LOW_TRAILS, "no second bytes 0x40-0x7E"},
      {ZANVER_IMPLAUSIBLE_FEW_LEVEL1, "few level 1 characters"},
      {ZANVER_IMPLAUSIBLE_MANY_LOW_TRAILS, "almost all second bytes 0x40-0x7E"},
  };
  for (const auto& t : tests) {
    if ((bits & t.bit) == 0) continue;
    out += out.empty() ? "" : ", ";
    out += t.words;
  }
  return out;
}

// What the text more likely is, after the scan's code failed those tests.
const char* likely_code(unsigned bits) {
  if ((bits & ZANVER_IMPLAUSIBLE_NO_LOW_TRAILS) != 0) {
    return "such as GB2312, EUC-JP or EUC-KR";
  }
  if ((bits & (ZANVER_IMPLAUSIBLE_FEW_LEVEL1 |
               ZANVER_IMPLAUSIBLE_MANY_LOW_TRAILS)) != 0) {
    return "such as Latin-2 or Cyrillic";
  }
  return "some other code";
}

// "not BIG5 after all: few level 1 characters", for the other code taken.
std::string second_choice(const zanver_detection& d) {
  return std::string("not ") + code_name(d.scanned_code) +
         " after all: " + failed_tests(d.implausible);
}

std::string conversion(const RunSummary& s) {
  const bool to_sjis = s.direction == ZANVER_BIG5_TO_SJIS;
  std::string out = to_sjis ? "BIG5 -> Shift-JIS" : "Shift-JIS -> BIG5";
  if (s.mode == TO_SJIS || s.mode == TO_BIG5) {
    out += s.mode == TO_SJIS ? " (-j)" : " (-b)";
  } else if (s.found.reason == ZANVER_REASON_OTHER_CODE) {
    out += " (" + second_choice(s.found) + ")";
  }
  const zanver_counts& n = s.counts;
  out += ": " + count_of(n.characters, "character") + ", " + number(n.folded) +
         " folded, " + number(n.unmapped) + " without a counterpart";
  out += s.space_subst ? " (full-width space)" : " (**)";
  if (n.user_defined > 0) {
    out += ", " + count_of(n.user_defined, "PC-98 user-defined character");
  }
  if (n.invalid + n.lone > 0) {
    out += ", " + count_of(n.invalid + n.lone, "broken character") +
           " copied as they stand";
  }
  return out;
}

std::string byte_order_mark(const unsigned char* b) {
  if (b[0] == 0 && b[1] == 0) return "UTF-32 (byte-order mark 00 00 FE FF)";
  if (b[0] == 0xFF && b[2] == 0 && b[3] == 0) {
    return "UTF-32 (byte-order mark FF FE 00 00)";
  }
  return b[0] == 0xFF ? "UTF-16 (byte-order mark FF FE)"
                      : "UTF-16 (byte-order mark FE FF)";
}

std::string copy(const RunSummary& s) {
  const zanver_detection& d = s.found;
  switch (d.reason) {
    case ZANVER_REASON_UTF16_BOM:
      return "copied byte for byte: " + byte_order_mark(s.first);
    case ZANVER_REASON_NUL_BYTES:
      return "copied byte for byte: UTF-16 or other text with 0x00 bytes "
             "(1 in 8 or more)";
    case ZANVER_REASON_UTF8_BOM: return "copied: UTF-8 with a byte-order mark";
    case ZANVER_REASON_UTF8: return "copied: looks like UTF-8";
    case ZANVER_REASON_IMPLAUSIBLE:
      return std::string("copied: not ") + code_name(d.scanned_code) +
             " after all (" + failed_tests(d.implausible) + "), " +
             likely_code(d.implausible);
    case ZANVER_REASON_BYTE:
    case ZANVER_REASON_OTHER_CODE: {
      // -aj or -ab, on the code it does not convert from.
      std::string out = std::string("copied: ") + code_name(d.code);
      if (d.reason == ZANVER_REASON_OTHER_CODE) {
        out += " (" + second_choice(d) + ")";
      }
      return out + ", which " + (s.mode == ANALYSE_TO_SJIS ? "-aj" : "-ab") +
             " does not convert";
    }
    default: return "copied: nothing decisive, such as plain ASCII";
  }
}

}  // namespace

std::string summary_line(const RunSummary& s) {
  const bool converted =
      s.direction == ZANVER_BIG5_TO_SJIS || s.direction == ZANVER_SJIS_TO_BIG5;
  return (converted ? conversion(s) : copy(s)) + "\n";
}
