#include "io/stream_convert.h"

#include <cstddef>
#include <cstring>

namespace {

// One call of step(output, room) into out's buffer; on a console, what
// it wrote is passed on when it ends a line.
template <class Step>
int into_output(OutputStream* out, Step step) {
  std::size_t room = output_room(out);  // may move what is held first
  unsigned char* o = out->fill;
  const int r = step(&o, &room);
  const bool line_ended = o > out->fill && o[-1] == 10;
  out->fill = o;
  if (out->lines && line_ended) after_console_line(out);
  return r;
}

}  // namespace

void convert_stream(zanver_converter* c, InputStream* in, OutputStream* out,
                    StopHandler on_stop, void* context) {
  const bool console = output_is_console(out);
  while (output_status(out) == IO_DONE && input_ready(in)) {
    std::size_t left = 0;
    const unsigned char* p = input_window(in, &left);
    const unsigned char* const start = p;
    if (console) {
      // Up to the next line end, so that each line is on screen at once.
      const void* lf = std::memchr(p, 10, left);
      if (lf != nullptr) {
        left = static_cast<std::size_t>(static_cast<const unsigned char*>(lf) -
                                        p) +
               1;
      }
    }
    const int r = into_output(out, [&](unsigned char** o, std::size_t* room) {
      return zanver_convert(c, &p, &left, o, room);
    });
    input_take(in, static_cast<std::size_t>(p - start));
    if (r == ZANVER_STOPPED && output_status(out) == IO_DONE &&
        !on_stop(context)) {
      return;
    }
  }
  if (input_status(in) == IO_INTERRUPTED) return;
  while (output_status(out) == IO_DONE) {
    const int r = into_output(out, [&](unsigned char** o, std::size_t* room) {
      return zanver_flush(c, o, room);
    });
    if (r == ZANVER_STOPPED) {
      if (!on_stop(context)) return;
    } else if (r != ZANVER_OUTPUT_FULL) {
      return;
    }
  }
}
