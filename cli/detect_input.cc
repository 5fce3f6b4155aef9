#include "cli/detect_input.h"

#include "cli/exit_codes.h"
#include "zanver_private.h"

static_assert(int{NONE} == int{ZANVER_NONE} && int{SJIS} == int{ZANVER_SJIS} &&
                  int{BIG5} == int{ZANVER_BIG5},
              "the run's kinds are the library's codes");

// The library's detector with its UTF-8 check and the plausibility of its
// byte scan's decision, over the bytes as read_byte
// delivers them (the stream has applied the reading rules), a buffer at a
// time. The detector takes bytes up to the one that makes its answer
// certain, and the stream is left right after that byte.
InputKind detect_code(TextStream* in) {
  zanver_detector* d =
      zanver_detector_new(ZANVER_DETECT_UTF8 | ZANVER_DETECT_PLAUSIBLE);
  // A hundred bytes not to be had: the run can't go on.
  if (d == nullptr) end_run(EXIT_NO_INPUT);
  int code = ZANVER_DETECT_NEED_MORE;
  while (code == ZANVER_DETECT_NEED_MORE && input_ready(in)) {
    const unsigned long long before = zanver_detector_taken(d);
    code = zanver_detect_feed(d, in->next,
                              static_cast<std::size_t>(in->limit - in->next));
    in->next += zanver_detector_taken(d) - before;
  }
  if (code == ZANVER_DETECT_NEED_MORE) code = zanver_detect_finish(d);
  zanver_detector_free(d);
  return static_cast<InputKind>(code);
}
