#include "cli/detect_input.h"

#include "zanver_private.h"

static_assert(int{NONE} == int{ZANVER_NONE} && int{SJIS} == int{ZANVER_SJIS} &&
                  int{BIG5} == int{ZANVER_BIG5},
              "the run's kinds are the library's codes");

// The library's detector with its UTF-8 check and the plausibility of its
// byte scan's decision, over the bytes as read_byte
// delivers them (the stream has applied the reading rules), a buffer at a
// time. The detector takes bytes up to the one that makes its answer
// certain, and the stream is left right after that byte.
InputKind detect_code(InputStream* in, zanver_detection* found,
                      bool* out_of_memory) {
  zanver_detector* d = nullptr;
  // A hundred bytes not to be had: the run can't go on.
  if (zanver_detector_open(&d, ZANVER_DETECT_UTF8 | ZANVER_DETECT_PLAUSIBLE) !=
      ZANVER_OK) {
    if (out_of_memory != nullptr) *out_of_memory = true;
    return NONE;
  }
  int fed = ZANVER_NEED_INPUT;
  while (fed == ZANVER_NEED_INPUT && input_ready(in)) {
    const unsigned long long before = zanver_detector_taken(d);
    std::size_t n = 0;
    const unsigned char* p = input_window(in, &n);
    fed = zanver_detector_feed(d, p, n);
    input_take(in, static_cast<std::size_t>(zanver_detector_taken(d) - before));
  }
  if (fed == ZANVER_NEED_INPUT) zanver_detector_finish(d);
  zanver_detection r;
  zanver_detector_get(d, &r, sizeof r);
  zanver_detector_close(d);
  if (found != nullptr) *found = r;
  return static_cast<InputKind>(r.code);
}

bool detect_as_stored(InputStream* in, zanver_detection* found,
                      unsigned char first[4], bool* out_of_memory) {
  std::size_t size = 0;
  const unsigned char* start = input_peek_stored_start(in, &size);
  zanver_detector* d = nullptr;
  if (zanver_detector_open(&d, ZANVER_DETECT_UTF16) != ZANVER_OK) {
    *out_of_memory = true;
    return false;
  }
  zanver_detector_feed(d, start, size);
  zanver_detector_finish(d);
  zanver_detection r;
  zanver_detector_get(d, &r, sizeof r);
  zanver_detector_close(d);
  const bool as_stored = r.reason == ZANVER_REASON_UTF16_BOM ||
                         r.reason == ZANVER_REASON_NUL_BYTES;
  if (as_stored) {
    *found = r;
    for (std::size_t i = 0; i < 4; ++i) first[i] = i < size ? start[i] : 0;
  }
  return as_stored;
}
