#ifndef ZANVER_IO_STREAM_CONVERT_H
#define ZANVER_IO_STREAM_CONVERT_H

#include "io/text_stream.h"
#include "zanver.h"

// Converts the rest of in into out through c, straight between the two
// streams' buffers, then flushes c. in has applied the reading rules
// already; c writes each LF as CR LF itself. When c's unit callback stops
// it, everything before that character is in out when on_stop is called;
// then the conversion goes on. On a console every line is passed on as
// soon as it is written. A failed write to out (out->write_failed) ends
// it early; the caller reports it.
void convert_stream(zanver_converter* c, TextStream* in, TextStream* out,
                    void (*on_stop)());

#endif
