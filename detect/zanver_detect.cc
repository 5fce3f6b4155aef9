// The library's detection (include/zanver.h), a byte at a time over input
// that may come in pieces.
//
// The byte scan follows the characters' starts: it examines a byte, and
// skips the next one unseen only after a lead byte of both codes:
//
//   0x81..0x9F            SJIS lead bytes (single bytes in BIG5): SJIS
//   0xA1..0xDF            BIG5 lead bytes (half-width katakana in SJIS): BIG5
//   0xEF..0xFF            BIG5 lead bytes only; 0xFF counts for BIG5 too
//   0xE0..0xEE            lead bytes of both: the next byte is skipped
//   0x00..0x80, 0xA0      single bytes in both: the next byte is examined
//
// With ZANVER_DETECT_UTF8 the input's first UTF8_WINDOW bytes are also
// checked as UTF-8, and a well-formed window with a sequence of three or
// four bytes, or two sequences of any length, outweighs the byte scan; a
// sequence cut by the window's end counts as well-formed (the rest lies
// beyond what is looked at), but not as a sequence.
//
// With ZANVER_DETECT_PLAUSIBLE the same window is walked as BIG5 and as
// SJIS text at once, since the scan may decide only after it, and the
// scan's decision stands only when the window reads as the decided code.
// The first decisive byte cannot tell BIG5 from the EUC codes, whose
// bytes 0xA1..0xFE BIG5 takes as lead and trail bytes: but their trail
// bytes are never below 0xA1, where a quarter to half of those of BIG5
// hanzi lie (so even a few such characters without one tell); and Latin
// text in a code of its own, whose accented letters BIG5 takes as lead
// bytes followed by a plain letter, has almost all of them there. Text of
// another code read as SJIS or BIG5 also breaks many characters: a lead
// byte followed by a byte that cannot end it; and the characters it
// makes are rare ones (few of them in level 1), as the letters of
// Cyrillic, Greek or Central European text make, which fall on lead and
// trail bytes alike. When the scan's code fails, the other code is taken
// if the window reads well as it.
//
// With ZANVER_DETECT_UTF16 the first STORED_WINDOW bytes as given, before
// the text rules, are looked at first: a UTF-16 or UTF-32 byte-order mark,
// or one 0x00 byte in eight, makes the input neither code, whatever the
// rest finds.

#include <cerrno>
#include <cstddef>
#include <cstdlib>
#include <cstring>

#include "convert/byte_ranges.h"
#include "convert/known_flags.h"
#include "convert/sized_result.h"
#include "detect/detector_internal.h"

namespace {

constexpr unsigned long long UTF8_WINDOW = 64 * 1024;
constexpr unsigned char UTF8_BOM[3] = {0xEF, 0xBB, 0xBF};

// The plausibility tests' numbers, over the same window.
constexpr unsigned MIN_BROKEN = 4;         // broken lead bytes, at least
constexpr unsigned BROKEN_SHARE = 5;       // more than 1 in 5 lead bytes
constexpr unsigned MIN_HANZI_PAIRS = 32;   // BIG5 pairs of 0xA4..0xF8
constexpr unsigned LOW_TRAIL_SHARE = 16;   // fewer than 1 in 16 low trails
constexpr unsigned MIN_SHORT_PAIRS = 6;    // ... or none of at least 6
constexpr unsigned HIGH_TRAIL_SHARE = 16;  // or fewer than 1 in 16 not low
constexpr unsigned MIN_LEVEL_CHARS = 2;    // hanzi or kanji, at least
constexpr unsigned LEVEL1_SHARE = 3;       // fewer than 1 in 3 in level 1
constexpr unsigned MIN_OTHER_CHARS = 32;   // for the other code's walk
// The hanzi and kanji, and their level 1, as lead << 8 | trail.
constexpr unsigned BIG5_LEVEL1_LAST = 0xC67E;
constexpr unsigned SJIS_KANJI_FIRST = 0x889F;
constexpr unsigned SJIS_KANJI_LAST = 0x9FFC;
constexpr unsigned SJIS_LEVEL1_LAST = 0x9872;
constexpr unsigned SJIS_MORE_KANJI_FIRST = 0xE040;
constexpr unsigned SJIS_MORE_KANJI_LAST = 0xEAA4;

// The UTF-16 test's window and share, over the bytes as given.
constexpr unsigned long long STORED_WINDOW = 64 * 1024;
constexpr unsigned long long NUL_SHARE = 8;  // 1 in 8 bytes 0x00, at least

enum Utf16State {
  UTF16_OPEN = 0,  // not settled yet
  UTF16_NOT = 1,   // settled: not UTF-16
  UTF16_BOM = 2,   // a byte-order mark
  UTF16_NULS = 3   // enough 0x00 bytes
};

void answer(zanver_detector* d, int code, int reason) {
  d->done = 1;
  d->code = code;
  d->reason = reason;
  if (reason == ZANVER_REASON_BYTE || reason == ZANVER_REASON_IMPLAUSIBLE ||
      reason == ZANVER_REASON_OTHER_CODE) {
    d->byte_offset = d->scan_offset;
    d->byte_value = d->scan_byte;
    d->scanned_code = d->scan_code;
  }
}

bool plausibility_wanted(const zanver_detector* d) {
  return (d->flags & ZANVER_DETECT_PLAUSIBLE) != 0;
}

enum { WALK_SJIS = 0, WALK_BIG5 = 1 };

// What a byte is to the walks, as bits.
enum WalkBits : unsigned char {
  WALK_SJIS_LEAD = 1,
  WALK_SJIS_TRAIL = 2,
  WALK_BIG5_LEAD = 4,
  WALK_BIG5_TRAIL = 8,
  WALK_LOW_TRAIL = 16,  // 0x40..0x7E
  WALK_HANZI_LEAD = 32  // BIG5 0xA4..0xF8
};

struct WalkClasses {
  unsigned char of[256];
};

constexpr WalkClasses make_walk_classes() {
  WalkClasses t{};
  for (unsigned b = 0; b < 256; ++b) {
    unsigned k = 0;
    if (zanver::is_sjis_lead_byte(b)) k |= WALK_SJIS_LEAD;
    if (zanver::is_sjis_trail_byte(b)) k |= WALK_SJIS_TRAIL;
    if (zanver::is_big5_lead_byte(b)) k |= WALK_BIG5_LEAD;
    if (zanver::is_big5_trail_byte(b)) k |= WALK_BIG5_TRAIL;
    if (b >= 0x40 && b <= 0x7E) k |= WALK_LOW_TRAIL;
    if (b >= 0xA4 && b <= 0xF8) k |= WALK_HANZI_LEAD;
    t.of[b] = static_cast<unsigned char>(k);
  }
  return t;
}
constexpr WalkClasses WALK = make_walk_classes();

// A pair of the walk: a hanzi or kanji, in level 1 or not.
inline void count_pair(zanver_detect_walk* w, unsigned b, unsigned k,
                       bool big5) {
  const unsigned pair = static_cast<unsigned>(w->lead) << 8 | b;
  if (big5) {
    if ((WALK.of[w->lead] & WALK_HANZI_LEAD) == 0) return;
    ++w->hanzi;
    w->low += (k & WALK_LOW_TRAIL) != 0 ? 1u : 0u;
    w->level1 += pair <= BIG5_LEVEL1_LAST ? 1u : 0u;
    return;
  }
  if ((pair >= SJIS_KANJI_FIRST && pair <= SJIS_KANJI_LAST) ||
      (pair >= SJIS_MORE_KANJI_FIRST && pair <= SJIS_MORE_KANJI_LAST)) {
    ++w->hanzi;
    w->level1 += pair <= SJIS_LEVEL1_LAST ? 1u : 0u;
  }
}

// One byte of the window for one code's walk; k is WALK.of[b].
inline void walk_byte(zanver_detect_walk* w, unsigned b, unsigned k,
                      unsigned lead_bit, unsigned trail_bit) {
  if (w->lead != 0) {
    if ((k & trail_bit) == 0) {
      ++w->broken;
    } else {
      ++w->pairs;
      count_pair(w, b, k, lead_bit == WALK_BIG5_LEAD);
    }
    w->lead = 0;
  } else if ((k & lead_bit) != 0) {
    w->lead = static_cast<unsigned char>(b);
  }
}

// One byte of the window for both walks.
inline void walk_both(zanver_detector* d, unsigned b) {
  const unsigned k = WALK.of[b];
  walk_byte(&d->walk[WALK_SJIS], b, k, WALK_SJIS_LEAD, WALK_SJIS_TRAIL);
  walk_byte(&d->walk[WALK_BIG5], b, k, WALK_BIG5_LEAD, WALK_BIG5_TRAIL);
}

// The tests the window fails as the code (ZANVER_IMPLAUSIBLE_* bits). A
// lead byte still awaiting its second byte is not counted.
unsigned failed_tests(const zanver_detector* d, int code) {
  const bool big5 = code == ZANVER_BIG5;
  const zanver_detect_walk& w = d->walk[big5 ? WALK_BIG5 : WALK_SJIS];
  unsigned failed = 0;
  if (w.broken >= MIN_BROKEN && BROKEN_SHARE * w.broken > w.pairs + w.broken) {
    failed |= ZANVER_IMPLAUSIBLE_BROKEN_LEADS;
  }
  if (big5 &&
      ((w.hanzi >= MIN_HANZI_PAIRS && LOW_TRAIL_SHARE * w.low < w.hanzi) ||
       (w.hanzi >= MIN_SHORT_PAIRS && w.low == 0))) {
    failed |= ZANVER_IMPLAUSIBLE_NO_LOW_TRAILS;
  }
  if (big5 && w.hanzi >= MIN_HANZI_PAIRS &&
      HIGH_TRAIL_SHARE * (w.hanzi - w.low) < w.hanzi) {
    failed |= ZANVER_IMPLAUSIBLE_MANY_LOW_TRAILS;
  }
  if (w.hanzi >= MIN_LEVEL_CHARS && LEVEL1_SHARE * w.level1 < w.hanzi) {
    failed |= ZANVER_IMPLAUSIBLE_FEW_LEVEL1;
  }
  return failed;
}

// True when the window reads well enough as code to be taken instead of
// the scan's code: many characters, none broken, every test passed.
bool reads_as(const zanver_detector* d, int code) {
  const zanver_detect_walk& w =
      d->walk[code == ZANVER_BIG5 ? WALK_BIG5 : WALK_SJIS];
  return w.hanzi >= MIN_OTHER_CHARS && w.broken == 0 &&
         failed_tests(d, code) == 0;
}

// The byte scan's step for byte b at raw offset offset.
void scan_byte(zanver_detector* d, unsigned b, unsigned long long offset) {
  if (d->skip_next) {
    d->skip_next = 0;
    return;
  }
  int code = -1;
  if (b >= 0x81 && b <= 0x9F) {
    code = ZANVER_SJIS;
  } else if ((b >= 0xA1 && b <= 0xDF) || b >= 0xEF) {
    code = ZANVER_BIG5;
  } else if (b >= 0xE0) {
    d->skip_next = 1;
  }
  if (code < 0) return;
  d->scan_code = code;
  d->scan_offset = offset;
  d->scan_byte = static_cast<int>(b);
}

// The UTF-8 check's step: utf8_state is -1 once the window is not
// well-formed, else the number of continuation bytes awaited.
void utf8_byte(zanver_detector* d, unsigned b) {
  if (d->utf8_state > 0) {
    unsigned lo = 0x80;
    unsigned hi = 0xBF;
    if (d->utf8_first_cont) {
      // The ranges that keep out overlong forms, surrogates and codes
      // past U+10FFFF.
      switch (d->utf8_lead) {
        case 0xE0: lo = 0xA0; break;
        case 0xED: hi = 0x9F; break;
        case 0xF0: lo = 0x90; break;
        case 0xF4: hi = 0x8F; break;
        default: break;
      }
      d->utf8_first_cont = 0;
    }
    d->utf8_state = b >= lo && b <= hi ? d->utf8_state - 1 : -1;
    // A sequence counts once it is whole.
    if (d->utf8_state == 0) {
      if (d->utf8_lead >= 0xE0) d->utf8_long = 1;
      if (d->utf8_multi < 2) ++d->utf8_multi;
    }
    return;
  }
  if (b < 0x80) return;
  int awaited = -1;
  if (b >= 0xC2 && b <= 0xDF) {
    awaited = 1;
  } else if (b >= 0xE0 && b <= 0xEF) {
    awaited = 2;
  } else if (b >= 0xF0 && b <= 0xF4) {
    awaited = 3;
  }
  d->utf8_state = awaited;
  if (awaited < 0) return;
  d->utf8_lead = static_cast<unsigned char>(b);
  d->utf8_first_cont = 1;
}

bool utf8_wanted(const zanver_detector* d) {
  return (d->flags & ZANVER_DETECT_UTF8) != 0;
}

// What the byte scan makes of a byte, once nothing but the scan is left to
// do: with the text rules, CR and 0x1A have classes of their own.
enum ScanClass : unsigned char {
  SCAN_SINGLE = 0,      // undecisive; the byte after it is examined
  SCAN_BOTH_LEADS = 1,  // undecisive; the byte after it is skipped
  SCAN_SJIS = 2,
  SCAN_BIG5 = 3,
  SCAN_CR = 4,   // dropped
  SCAN_STOP = 5  // ends the input
};

struct ScanClasses {
  unsigned char of[256];
};

constexpr ScanClasses make_scan_classes(bool dos) {
  ScanClasses t{};
  for (unsigned b = 0; b < 256; ++b) {
    unsigned char k = SCAN_SINGLE;
    if (b >= 0x81 && b <= 0x9F) {
      k = SCAN_SJIS;
    } else if ((b >= 0xA1 && b <= 0xDF) || b >= 0xEF) {
      k = SCAN_BIG5;
    } else if (b >= 0xE0) {
      k = SCAN_BOTH_LEADS;
    } else if (dos && b == 0x0D) {
      k = SCAN_CR;
    } else if (dos && b == 0x1A) {
      k = SCAN_STOP;
    }
    t.of[b] = k;
  }
  return t;
}
constexpr ScanClasses SCAN_RAW = make_scan_classes(false);
constexpr ScanClasses SCAN_DOS = make_scan_classes(true);

// The byte scan alone over [p, end), while it is undecided and the UTF-8
// check has nothing left to do. Returns where it stopped: at end, after
// the decisive byte, or at a 0x1A (not taken).
const unsigned char* scan_only(zanver_detector* d, const unsigned char* p,
                               const unsigned char* end) {
  const ScanClasses& classes =
      (d->flags & ZANVER_DOS_TEXT) != 0 ? SCAN_DOS : SCAN_RAW;
  const unsigned char* const start = p;
  unsigned long long crs = 0;
  int skip = d->skip_next;
  for (; p < end; ++p) {
    const unsigned k = classes.of[*p];
    if (k == SCAN_SINGLE) {
      skip = 0;  // examined, or the byte skipped
      continue;
    }
    if (k == SCAN_CR) {
      ++crs;
      continue;
    }
    if (k == SCAN_STOP) break;
    if (skip) {
      skip = 0;
      continue;
    }
    if (k == SCAN_BOTH_LEADS) {
      skip = 1;
      continue;
    }
    d->scan_code = k == SCAN_SJIS ? ZANVER_SJIS : ZANVER_BIG5;
    d->scan_offset = d->seen + static_cast<unsigned long long>(p - start);
    d->scan_byte = *p;
    ++p;
    break;
  }
  const unsigned long long taken = static_cast<unsigned long long>(p - start);
  d->seen += taken;
  d->counted += taken - crs;
  d->skip_next = skip;
  return p;
}

// The walks over the window's bytes in [p, end), with the byte scan while
// it is undecided (both walks go on after it has decided: the other code
// may be taken instead), when the UTF-8 check has nothing left to do. Returns
// where it stopped: at end, at the window's end, or at a 0x1A (not
// taken).
const unsigned char* walk_window(zanver_detector* d, const unsigned char* p,
                                 const unsigned char* end) {
  const bool dos = (d->flags & ZANVER_DOS_TEXT) != 0;
  const unsigned char* const start = p;
  unsigned long long crs = 0;
  unsigned long long left = UTF8_WINDOW - d->counted;
  for (; p < end && left != 0; ++p) {
    const unsigned b = *p;
    if (dos && b == 0x0D) {
      ++crs;
      continue;
    }
    if (dos && b == 0x1A) break;
    if (d->scan_code < 0) {
      scan_byte(d, b, d->seen + static_cast<unsigned long long>(p - start));
    }
    walk_both(d, b);
    --left;
  }
  const unsigned long long taken = static_cast<unsigned long long>(p - start);
  d->seen += taken;
  d->counted += taken - crs;
  return p;
}

// The answer once nothing more can change it: at the end of the input
// (at_end), or as soon as it is certain.
void try_answer(zanver_detector* d, bool at_end) {
  if (utf8_wanted(d)) {
    if (d->bom_seen == 3) {
      answer(d, ZANVER_NONE, ZANVER_REASON_UTF8_BOM);
      return;
    }
    const bool window_full = d->counted >= UTF8_WINDOW;
    // A sequence cut by the end of a shorter input is not well-formed.
    if (at_end && !window_full && d->utf8_state > 0) d->utf8_state = -1;
    if (d->utf8_state >= 0) {
      if (!window_full && !at_end) return;  // still UTF-8 so far
      if (d->utf8_long || d->utf8_multi >= 2) {
        answer(d, ZANVER_NONE, ZANVER_REASON_UTF8);
        return;
      }
    }
  }
  if (d->scan_code >= 0) {
    if (plausibility_wanted(d)) {
      if (d->counted < UTF8_WINDOW && !at_end) return;  // window not read
      const unsigned failed = failed_tests(d, d->scan_code);
      if (failed != 0) {
        const int other =
            d->scan_code == ZANVER_BIG5 ? ZANVER_SJIS : ZANVER_BIG5;
        if (reads_as(d, other)) {
          answer(d, other, ZANVER_REASON_OTHER_CODE);
        } else {
          answer(d, ZANVER_NONE, ZANVER_REASON_IMPLAUSIBLE);
        }
        d->implausible = failed;
        return;
      }
    }
    answer(d, d->scan_code, ZANVER_REASON_BYTE);
  } else if (at_end) {
    answer(d, ZANVER_NONE, ZANVER_REASON_NOTHING);
  }
}

// The smallest zanver_detection a caller may give: the members of version
// 2, up to and with implausible.
constexpr std::size_t MIN_DETECTION_SIZE =
    offsetof(zanver_detection, implausible) + sizeof(unsigned);

bool utf16_wanted(const zanver_detector* d) {
  return (d->flags & ZANVER_DETECT_UTF16) != 0;
}

// The detector has its answer: the rest of the detection, and the UTF-16
// test when it is wanted.
bool answered(const zanver_detector* d) {
  return d->done && (!utf16_wanted(d) || d->utf16 != UTF16_OPEN);
}

// The UTF-16 test settled as UTF-16: that answer, whatever the rest found.
void answer_utf16(zanver_detector* d, int state) {
  d->utf16 = state;
  answer(
      d, ZANVER_NONE,
      state == UTF16_BOM ? ZANVER_REASON_UTF16_BOM : ZANVER_REASON_NUL_BYTES);
  d->implausible = 0;
}

bool utf16_bom(const unsigned char* h, unsigned long long n) {
  if (n == 2) {
    return (h[0] == 0xFF && h[1] == 0xFE) || (h[0] == 0xFE && h[1] == 0xFF);
  }
  return n == 4 && h[0] == 0 && h[1] == 0 && h[2] == 0xFE && h[3] == 0xFF;
}

// The UTF-16 test over the bytes as given in [p, end), up to the one that
// settles it; returns where it stopped.
const unsigned char* utf16_bytes(zanver_detector* d, const unsigned char* p,
                                 const unsigned char* end) {
  constexpr unsigned long long ENOUGH = STORED_WINDOW / NUL_SHARE;
  for (; p < end; ++p) {
    const unsigned b = *p;
    if (d->stored < sizeof d->stored_head) {
      d->stored_head[d->stored] = static_cast<unsigned char>(b);
    }
    ++d->stored;
    d->nuls += b == 0 ? 1u : 0u;
    if (d->stored <= sizeof d->stored_head &&
        utf16_bom(d->stored_head, d->stored)) {
      answer_utf16(d, UTF16_BOM);
      return p + 1;
    }
    if (d->nuls >= ENOUGH) {  // enough whatever the window's size
      answer_utf16(d, UTF16_NULS);
      return p + 1;
    }
    // Too few, even if every byte left in the window were 0x00.
    if (d->stored - d->nuls > STORED_WINDOW - ENOUGH) {
      d->utf16 = UTF16_NOT;
      return p + 1;
    }
  }
  return p;
}

// The UTF-16 test at the end of an input shorter than its window.
void utf16_at_end(zanver_detector* d) {
  if (d->nuls > 0 && NUL_SHARE * d->nuls >= d->stored) {
    answer_utf16(d, UTF16_NULS);
  } else {
    d->utf16 = UTF16_NOT;
  }
}

// The rest of the detection over the next size bytes.
void feed_rest(zanver_detector* d, const unsigned char* bytes, size_t size) {
  const bool dos = (d->flags & ZANVER_DOS_TEXT) != 0;
  const bool utf8 = utf8_wanted(d);
  const bool walk = plausibility_wanted(d);
  for (size_t i = 0; i < size; ++i) {
    if (walk && d->counted < UTF8_WINDOW && (!utf8 || d->utf8_state < 0)) {
      // Only the walks and the byte scan are left in the window: a tighter
      // loop. (A failed UTF-8 check also rules out the byte-order mark.)
      i = static_cast<size_t>(walk_window(d, bytes + i, bytes + size) - bytes);
      if (d->counted >= UTF8_WINDOW) {
        try_answer(d, false);
        if (d->done) return;
      }
      if (i == size) break;
      if (d->counted < UTF8_WINDOW) {  // at a 0x1A
        d->seen++;
        d->stopped = 1;
        try_answer(d, true);
        return;
      }
    }
    if (d->scan_code < 0 &&
        (!utf8 || d->utf8_state < 0 || d->counted >= UTF8_WINDOW) &&
        (!walk || d->counted >= UTF8_WINDOW)) {
      // Only the byte scan is left: a tighter loop.
      i = static_cast<size_t>(scan_only(d, bytes + i, bytes + size) - bytes);
      if (d->scan_code >= 0) {
        try_answer(d, false);
        if (d->done) return;
      }
      if (i == size) break;
      if (d->scan_code < 0) {  // at a 0x1A
        d->seen++;
        d->stopped = 1;
        try_answer(d, true);
        return;
      }
    }
    const unsigned b = bytes[i];
    const unsigned long long offset = d->seen++;
    if (dos && b == 0x0D) continue;
    if (dos && b == 0x1A) {
      d->stopped = 1;
      try_answer(d, true);
      return;
    }
    if (d->scan_code < 0) scan_byte(d, b, offset);
    if (utf8 && d->counted < UTF8_WINDOW) {
      if (d->counted < 3 && d->bom_seen == d->counted &&
          b == UTF8_BOM[d->counted]) {
        ++d->bom_seen;
      }
      if (d->utf8_state >= 0) utf8_byte(d, b);
    }
    if (walk && d->counted < UTF8_WINDOW) walk_both(d, b);
    ++d->counted;
    if (d->scan_code >= 0 || ((utf8 || walk) && d->counted >= UTF8_WINDOW) ||
        d->bom_seen == 3) {
      try_answer(d, false);
      if (d->done) return;
    }
  }
}

}  // namespace

namespace zanver {

void init_detector(zanver_detector* d, unsigned flags) {
  std::memset(d, 0, sizeof *d);
  d->flags = flags;
  d->code = ZANVER_NONE;
  d->byte_value = -1;
  d->scan_code = -1;
  d->scan_byte = -1;
  d->scanned_code = ZANVER_NONE;
}

// The next size bytes for d (none once it has answered); bytes may be
// null when size is 0.
void feed_detector(zanver_detector* d, const unsigned char* bytes,
                   size_t size) {
  if (answered(d)) return;
  if (utf16_wanted(d) && d->utf16 == UTF16_OPEN) {
    utf16_bytes(d, bytes, bytes + size);
    if (d->utf16 == UTF16_BOM || d->utf16 == UTF16_NULS) return;
  }
  if (!d->done) feed_rest(d, bytes, size);
}

// The end of the input: d answers.
void finish_detector(zanver_detector* d) {
  if (utf16_wanted(d) && d->utf16 == UTF16_OPEN) {
    utf16_at_end(d);
    if (d->utf16 == UTF16_NULS) return;
  }
  if (!d->done) try_answer(d, true);
}

}  // namespace zanver

extern "C" {

int zanver_detector_open(zanver_detector** out, unsigned flags) {
  if (out == nullptr) return ZANVER_INVALID;
  *out = nullptr;
  if (!zanver::known_flags(flags)) return ZANVER_INVALID;
  zanver_detector* d =
      static_cast<zanver_detector*>(std::malloc(sizeof(zanver_detector)));
  if (d == nullptr) return ZANVER_NO_MEMORY;
  zanver::init_detector(d, flags);
  *out = d;
  return ZANVER_OK;
}

void zanver_detector_close(zanver_detector* d) { std::free(d); }

zanver_detector* zanver_detector_new(unsigned flags) {
  zanver_detector* d = nullptr;
  const int r = zanver_detector_open(&d, flags);
  if (r != ZANVER_OK) errno = r == ZANVER_NO_MEMORY ? ENOMEM : EINVAL;
  return d;
}

void zanver_detector_free(zanver_detector* d) { zanver_detector_close(d); }

int zanver_detector_get(const zanver_detector* d, zanver_detection* out,
                        size_t struct_size) {
  if (d == nullptr || out == nullptr ||
      !zanver::sized_result_fits(struct_size, MIN_DETECTION_SIZE)) {
    return ZANVER_INVALID;
  }
  const bool done = answered(d);
  zanver_detection r{};
  r.code = done ? static_cast<zanver_code>(d->code) : ZANVER_NONE;
  r.reason = done ? d->reason : ZANVER_REASON_NOTHING;
  const bool byte = done && (d->reason == ZANVER_REASON_BYTE ||
                             d->reason == ZANVER_REASON_IMPLAUSIBLE ||
                             d->reason == ZANVER_REASON_OTHER_CODE);
  r.byte_offset = byte ? d->byte_offset : 0;
  r.byte_value = byte ? d->byte_value : -1;
  r.scanned_code =
      byte ? static_cast<zanver_code>(d->scanned_code) : ZANVER_NONE;
  r.implausible = done ? d->implausible : 0u;
  zanver::put_sized_result(out, struct_size, &r, sizeof r);
  return done ? 1 : 0;
}

int zanver_detector_result(const zanver_detector* d, zanver_detection* out) {
  return zanver_detector_get(d, out, sizeof *out);
}

unsigned long long zanver_detector_taken(const zanver_detector* d) {
  if (d == nullptr) return 0;
  return d->stored > d->seen ? d->stored : d->seen;
}

int zanver_detector_feed(zanver_detector* d, const void* data, size_t size) {
  if (d == nullptr || (data == nullptr && size != 0)) return ZANVER_INVALID;
  zanver::feed_detector(d, static_cast<const unsigned char*>(data), size);
  return answered(d) ? ZANVER_OK : ZANVER_NEED_INPUT;
}

int zanver_detector_finish(zanver_detector* d) {
  if (d == nullptr) return ZANVER_INVALID;
  zanver::finish_detector(d);
  return ZANVER_OK;
}

int zanver_detect_feed(zanver_detector* d, const void* data, size_t size) {
  if (d == nullptr) return ZANVER_NONE;
  if (data == nullptr) size = 0;
  zanver::feed_detector(d, static_cast<const unsigned char*>(data), size);
  return answered(d) ? d->code : ZANVER_DETECT_NEED_MORE;
}

int zanver_detect_finish(zanver_detector* d) {
  if (d == nullptr) return ZANVER_NONE;
  zanver::finish_detector(d);
  return d->code;
}

int zanver_detect_buffer(const void* data, size_t size, unsigned flags,
                         zanver_detection* out, size_t struct_size) {
  if (out == nullptr || (data == nullptr && size != 0) ||
      !zanver::known_flags(flags) ||
      !zanver::sized_result_fits(struct_size, MIN_DETECTION_SIZE)) {
    return ZANVER_INVALID;
  }
  zanver_detector d;
  zanver::init_detector(&d, flags);
  zanver::feed_detector(&d, static_cast<const unsigned char*>(data), size);
  zanver::finish_detector(&d);
  zanver_detector_get(&d, out, struct_size);
  return ZANVER_OK;
}

int zanver_detect(const void* data, size_t size, unsigned flags) {
  if ((data == nullptr && size != 0) || !zanver::known_flags(flags)) {
    return ZANVER_INVALID;
  }
  zanver_detector d;
  zanver::init_detector(&d, flags);
  zanver::feed_detector(&d, static_cast<const unsigned char*>(data), size);
  zanver::finish_detector(&d);
  return d.code;
}

}  // extern "C"
