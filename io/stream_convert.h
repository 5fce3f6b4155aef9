#ifndef ZANVER_IO_STREAM_CONVERT_H
#define ZANVER_IO_STREAM_CONVERT_H

#include "io/text_stream.h"
#include "zanver.h"

// What a conversion is: the direction and flags that c was opened with
// (converting threads open converters of their own from them), and
// whether threads may be used at all (not with a unit callback).
struct ConvertJob {
  int direction;   // zanver_direction
  unsigned flags;  // zanver_open's flags; ZANVER_CRLF_OUTPUT among them
  bool may_use_threads;
};

// Converts the rest of in into out through c, straight between the two
// streams' buffers, then flushes c. in has applied the reading rules
// already; c writes each LF as CR LF itself. When c's unit callback stops
// it, everything before that character is in out when on_stop is called;
// then the conversion goes on. On a console every line is passed on as
// soon as it is written. Where threads pay, chunks of the input cut after
// an LF are converted on several (io/DESIGN.md); the bytes written are
// the same.
void convert_stream(zanver_converter* c, const ConvertJob& job, TextStream* in,
                    TextStream* out, void (*on_stop)());

#endif
