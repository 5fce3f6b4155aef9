#ifndef ZANVER_IO_STREAM_CONVERT_H
#define ZANVER_IO_STREAM_CONVERT_H

#include "io/input_stream.h"
#include "io/output_stream.h"
#include "zanver.h"

// Called when the converter's unit callback stops it: everything before
// that character is in the output. True goes on with the conversion;
// false ends it there.
using StopHandler = bool (*)(void* context);

// Converts the rest of in into out through c, straight between the two
// streams' buffers, then flushes c. in has applied the reading rules
// already; c writes each LF as CR LF itself. On a console every line is
// passed on as soon as it is written. It ends early when the output
// stops (a failed write, the interrupt), when the input is interrupted
// (the converter is then not flushed: nothing more counts as given) or
// when on_stop says so; the caller reads the streams' statuses.
void convert_stream(zanver_converter* c, InputStream* in, OutputStream* out,
                    StopHandler on_stop, void* context);

#endif
