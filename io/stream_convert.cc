#include "io/stream_convert.h"

#include <cstddef>
#include <cstring>

namespace {

// One call of step(output, room) into out's buffer; on a console, what
// it wrote is passed on when it ends a line.
template <class Step>
int into_output(TextStream* out, Step step) {
  std::size_t room = output_room(out);  // may move what is held first
  unsigned char* o = out->fill;
  const int r = step(&o, &room);
  const bool line_ended = o > out->fill && o[-1] == 10;
  out->fill = o;
  if (out->kind == STREAM_CONSOLE && line_ended) after_console_line(out);
  return r;
}

}  // namespace

void convert_stream(zanver_converter* c, TextStream* in, TextStream* out,
                    void (*on_stop)()) {
  const bool console = out->kind == STREAM_CONSOLE;
  while (!out->write_failed && input_ready(in)) {
    const unsigned char* p = in->next;
    std::size_t left = static_cast<std::size_t>(in->limit - p);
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
    in->next = const_cast<unsigned char*>(p);
    if (r == ZANVER_STOPPED && !out->write_failed) on_stop();
  }
  while (!out->write_failed) {
    const int r = into_output(out, [&](unsigned char** o, std::size_t* room) {
      return zanver_flush(c, o, room);
    });
    if (r == ZANVER_STOPPED) {
      on_stop();
    } else if (r != ZANVER_OUTPUT_FULL) {
      return;
    }
  }
}
