#ifndef ZANVER_IO_STREAM_CONVERT_H
#define ZANVER_IO_STREAM_CONVERT_H

#include "io/text_stream.h"
#include "zanver.h"

// What a conversion is: the direction and flags that c was opened with
// (converting threads open converters of their own from them), and the
// converting threads to use, as the run decided (cli/run.cc).
struct ConvertJob {
  int direction;     // zanver_direction
  unsigned flags;    // zanver_open's flags; ZANVER_CRLF_OUTPUT among them
  int threads;       // converting threads; 0: all on the run's thread
  int first_chunks;  // chunks read before the threads start (at least 1)
};

// Converts the rest of in into out through c, straight between the two
// streams' buffers, then flushes c. in has applied the reading rules
// already; c writes each LF as CR LF itself. When c's unit callback stops
// it, everything before that character is in out when on_stop is called;
// then the conversion goes on. On a console every line is passed on as
// soon as it is written. With job.threads, chunks of the input cut after
// an LF are converted on several (io/DESIGN.md); the bytes written are
// the same. A failed write to out (out->write_failed) ends it early; the
// caller reports it.
void convert_stream(zanver_converter* c, const ConvertJob& job, TextStream* in,
                    TextStream* out, void (*on_stop)());

// The processors free at this moment, as a quick look at the machine
// tells (1 where the program has no threads).
int free_processors();

#endif
