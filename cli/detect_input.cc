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
  zanver_detector* d =
      zanver_detector_new(ZANVER_DETECT_UTF8 | ZANVER_DETECT_PLAUSIBLE);
  // A hundred bytes not to be had: the run can't go on.
  if (d == nullptr) {
    if (out_of_memory != nullptr) *out_of_memory = true;
    return NONE;
  }
  int code = ZANVER_DETECT_NEED_MORE;
  while (code == ZANVER_DETECT_NEED_MORE && input_ready(in)) {
    const unsigned long long before = zanver_detector_taken(d);
    std::size_t n = 0;
    const unsigned char* p = input_window(in, &n);
    code = zanver_detect_feed(d, p, n);
    input_take(in, static_cast<std::size_t>(zanver_detector_taken(d) - before));
  }
  if (code == ZANVER_DETECT_NEED_MORE) code = zanver_detect_finish(d);
  if (found != nullptr) zanver_detector_result(d, found);
  zanver_detector_free(d);
  return static_cast<InputKind>(code);
}

bool detect_as_stored(InputStream* in, zanver_detection* found,
                      unsigned char first[4], bool* out_of_memory) {
  std::size_t size = 0;
  const unsigned char* start = input_peek_stored_start(in, &size);
  zanver_detector* d = zanver_detector_new(ZANVER_DETECT_UTF16);
  if (d == nullptr) {
    *out_of_memory = true;
    return false;
  }
  zanver_detect_feed(d, start, size);
  zanver_detect_finish(d);
  zanver_detection r;
  zanver_detector_result(d, &r);
  zanver_detector_free(d);
  const bool as_stored = r.reason == ZANVER_REASON_UTF16_BOM ||
                         r.reason == ZANVER_REASON_NUL_BYTES;
  if (as_stored) {
    *found = r;
    for (std::size_t i = 0; i < 4; ++i) first[i] = i < size ? start[i] : 0;
  }
  return as_stored;
}
