#include "cli/detect_input.h"

#include "detect/detector_internal.h"

static_assert(int{NONE} == int{ZANVER_NONE} &&
                  int{SJIS} == int{ZANVER_SJIS} &&
                  int{BIG5} == int{ZANVER_BIG5},
              "the run's kinds are the library's codes");

// The library's detector with its UTF-8 check and the plausibility of its
// byte scan's decision, over the bytes as read_byte
// delivers them (the stream has applied the reading rules), a buffer at a
// time. The detector takes bytes up to the one that makes its answer
// certain, and the stream is left right after that byte.
InputKind detect_code(TextStream* in) {
  zanver_detector d;
  zanver::init_detector(&d, ZANVER_DETECT_UTF8 | ZANVER_DETECT_PLAUSIBLE);
  while (input_ready(in)) {
    const unsigned long long before = d.seen;
    const int code = zanver_detect_feed(
        &d, in->next, static_cast<std::size_t>(in->limit - in->next));
    in->next += d.seen - before;
    if (code != ZANVER_DETECT_NEED_MORE) return static_cast<InputKind>(code);
  }
  return static_cast<InputKind>(zanver_detect_finish(&d));
}
