#include "detect/detect_code.h"

namespace {

// How much of the input the UTF-8 check looks at, in bytes as read_byte
// delivers them.
constexpr long UTF8_WINDOW = 64 * 1024;

// Whether the bytes fed so far are well-formed UTF-8 (no overlong forms,
// no surrogates, nothing above U+10FFFF), and whether they hold a whole
// sequence of three or four bytes. A sequence still open when the feeding
// stops is neither well-formed nor ill-formed here: the caller decides.
struct Utf8Check {
  int due = 0;      // continuation bytes the open sequence still needs
  int lo = 0x80;    // the range of its next continuation byte
  int hi = 0xBF;
  bool long_open = false;  // the open sequence has three or four bytes
  bool broken = false;
  bool has_long = false;

  void take(int b) {
    if (broken) return;
    if (due > 0) {
      if (b < lo || b > hi) {
        broken = true;
        return;
      }
      lo = 0x80;
      hi = 0xBF;
      if (--due == 0 && long_open) has_long = true;
      return;
    }
    if (b < 0x80) return;
    if (b >= 0xC2 && b <= 0xDF) {
      open(1, 0x80, 0xBF);
    } else if (b >= 0xE0 && b <= 0xEF) {
      open(2, b == 0xE0 ? 0xA0 : 0x80, b == 0xED ? 0x9F : 0xBF);
    } else if (b >= 0xF0 && b <= 0xF4) {
      open(3, b == 0xF0 ? 0x90 : 0x80, b == 0xF4 ? 0x8F : 0xBF);
    } else {
      broken = true;
    }
  }
  void open(int continuations, int first_lo, int first_hi) {
    due = continuations;
    lo = first_lo;
    hi = first_hi;
    long_open = continuations >= 2;
  }
};

// The byte scan. It follows character starts as both codes agree on them:
// a byte that leads in both codes (0xE0..0xEE) takes the byte after it
// along unseen; after a single byte of both codes the next byte is
// examined.
//
//   0x81..0x9F            SJIS lead bytes (single bytes in BIG5)
//   0xA1..0xDF            BIG5 lead bytes (half-width katakana in SJIS)
//   0xEF..0xFF            BIG5 lead bytes only; 0xFF counts for BIG5 too
//   0x00..0x80, 0xA0      single bytes in both codes: undecisive
//   0xE0..0xEE            lead bytes in both codes: undecisive, and the
//                         next byte is their trail byte
struct ByteScan {
  InputKind kind = NONE;
  bool decided = false;
  bool skip = false;

  // True once a byte has decided.
  bool take(int b) {
    if (decided) return true;
    if (skip) {
      skip = false;
    } else if (b >= 0x81 && b <= 0x9F) {
      kind = SJIS;
      decided = true;
    } else if ((b >= 0xA1 && b <= 0xDF) || b >= 0xEF) {
      kind = BIG5;
      decided = true;
    } else {
      skip = b >= 0xE0;
    }
    return decided;
  }
};

}  // namespace

// Text that starts with the UTF-8 byte-order mark, or whose first 64 KiB
// are well-formed UTF-8 with at least one sequence of three or four bytes,
// is neither code: real BIG5 and SJIS text is never well-formed UTF-8 for
// more than a few characters, and CJK text in UTF-8 is all such sequences.
// A sequence cut by the window's end counts as well-formed, but not as one
// of three or four bytes. Otherwise the byte scan decides; both run over
// the same bytes, so the input is read once.
InputKind detect_code(TextStream* in) {
  static const int MARK[3] = {0xEF, 0xBB, 0xBF};
  Utf8Check utf8;
  ByteScan scan;
  long count = 0;
  bool marked = true;  // the bytes so far are a start of the mark
  for (; count < UTF8_WINDOW; ++count) {
    const int b = read_byte(in);
    if (b == END_OF_INPUT) {
      // The whole input: a sequence open at its end is cut off.
      if (!utf8.broken && utf8.due == 0 && utf8.has_long) return NONE;
      return scan.kind;
    }
    if (count < 3) {
      marked = marked && b == MARK[count];
      if (count == 2 && marked) return NONE;
    }
    utf8.take(b);
    if (scan.take(b) && utf8.broken) return scan.kind;
  }
  if (!utf8.broken && utf8.has_long) return NONE;
  if (scan.decided) return scan.kind;
  for (;;) {
    const int b = read_byte(in);
    if (b == END_OF_INPUT) return NONE;
    if (scan.take(b)) return scan.kind;
  }
}
