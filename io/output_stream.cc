// The output stream: its buffer, its sinks, passing on what it holds.

#include "io/output_stream.h"

#include <cstdlib>
#include <cstring>

#include "io/interrupt.h"
#include "zanver.h"

namespace {

// The buffer asked for a pipe the run writes: one group, so that a write
// of a group need not wait for the reader at every 64 KiB.
constexpr int OUTPUT_PIPE = static_cast<int>(OUTPUT_GROUP);

// Writes n bytes at p to the sink; *done gets how many were written.
IoStatus sink_write(OutputStream* s, const unsigned char* p, std::size_t n,
                    std::size_t* done) {
  switch (s->sink) {
    case SINK_MEMORY:
      s->memory->append(reinterpret_cast<const char*>(p), n);
      *done = n;
      return IO_DONE;
    case SINK_SCREEN: return screen_write(&s->screen, p, n, done, &s->error);
    default:
      return platform_write_all(s->handle, p, n, nullptr, 0, done, &s->error);
  }
}

// From here on nothing more is written, and the bytes given are as they
// are now.
void stop(OutputStream* s, int status) {
  s->status = status;
  s->given_at_stop = s->written + held_bytes(s);
}

// Passes on the first n bytes held and moves the rest to the front. A
// failed write stops the stream and drops what it holds; one that the
// interrupt ends stops it with what is not written yet at the front, as
// does an interrupt found after the write (when check_after is set).
void pass_on(OutputStream* s, std::size_t n, bool check_after) {
  if (s->status == IO_FAILED) s->fill = s->buf;
  if (s->status != IO_DONE || n == 0) return;
  std::size_t done = 0;
  const IoStatus status = sink_write(s, s->buf, n, &done);
  s->written += done;
  const std::size_t held = held_bytes(s);
  std::memmove(s->buf, s->buf + done, held - done);
  s->fill = s->buf + (held - done);
  if (status != IO_DONE) {
    stop(s, status);
    if (status == IO_FAILED) s->fill = s->buf;
    return;
  }
  if (s->step.call != nullptr) s->step.call(s->step.context, STEP_WRITTEN);
  if (check_after && s->meets_interrupt && interrupt_pending()) {
    stop(s, IO_INTERRUPTED);
  }
}

OutputStream* new_output(int sink, PlatformHandle h, std::size_t capacity,
                         std::size_t slack) {
  OutputStream* s =
      static_cast<OutputStream*>(std::calloc(1, sizeof(OutputStream)));
  unsigned char* buf =
      static_cast<unsigned char*>(std::malloc(capacity + slack));
  if (s == nullptr || buf == nullptr) {
    std::free(s);
    std::free(buf);
    return nullptr;
  }
  s->buf = buf;
  s->fill = buf;
  s->buf_size = capacity + slack;
  s->capacity = capacity;
  s->block = capacity;
  s->owns_buf = true;
  s->owns_self = true;
  s->sink = sink;
  s->handle = h;
  s->meets_interrupt = sink != SINK_MEMORY;
  return s;
}

}  // namespace

void flush_blocks(OutputStream* s) {
  // Whole units only (one write of the capacity but in tests), so that
  // every write is of one size and starts at a multiple of it; the rest
  // stays held.
  const std::size_t held = held_bytes(s);
  pass_on(s, held - held % s->block, true);
}

void after_console_line(OutputStream* s) { pass_on(s, held_bytes(s), true); }

void write_text(OutputStream* s, const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    write_byte(s, static_cast<unsigned char>(*p));
  }
  if (s->lines) pass_on(s, held_bytes(s), true);
}

void write_copied(OutputStream* out, const unsigned char* p, std::size_t n) {
  const unsigned char* const end = p + n;
  if (out->lines) {
    while (p < end && out->status == IO_DONE) write_byte(out, *p++);
    return;
  }
  while (p < end) {
    // At most half the room: an LF takes two bytes.
    const std::size_t room = output_room(out);
    if (room == 0) return;  // stopped
    const std::size_t left = static_cast<std::size_t>(end - p);
    const std::size_t take = left < room / 2 ? left : room / 2;
    std::size_t put = room;
    zanver_convert_whole(ZANVER_COPY, ZANVER_CRLF_OUTPUT | ZANVER_NO_COUNTS, p,
                         take, out->fill, &put);
    out->fill += put;
    p += take;
  }
}

OutputStream* output_open_standard_output() {
  const PlatformHandle h = platform_stdout();
  const bool console = platform_is_console(h);
  if (!console) platform_widen_pipe(h, OUTPUT_PIPE);
  const bool screen = console && screen_shows_characters(h);
  OutputStream* s =
      new_output(screen ? SINK_SCREEN : SINK_HANDLE, h,
                 console ? OUTPUT_BLOCK : OUTPUT_GROUP, OUTPUT_SLACK);
  if (s == nullptr) return nullptr;
  s->lines = console;
  if (screen) screen_start(&s->screen, h);
  return s;
}

void output_init_standard_error(OutputStream* s, unsigned char* buf) {
  std::memset(s, 0, sizeof *s);
  const PlatformHandle h = platform_stderr();
  s->buf = buf;
  s->fill = buf;
  s->buf_size = ERROR_BUFFER;
  s->capacity = ERROR_CAPACITY;
  s->block = ERROR_CAPACITY;
  s->lines = platform_is_console(h);
  s->sink = SINK_HANDLE;
  s->handle = h;
}

IoStatus output_open_file(const char* name, OutputStream** out, int* error) {
  *out = nullptr;
  PlatformHandle h = NO_HANDLE;
  const IoStatus status = platform_open_write(name, &h, error);
  if (status != IO_DONE) return status;
  platform_widen_pipe(h, OUTPUT_PIPE);
  OutputStream* s = new_output(SINK_HANDLE, h, OUTPUT_GROUP, OUTPUT_SLACK);
  if (s == nullptr) {
    int ignored = 0;
    platform_close(h, &ignored);
    *error = IO_NO_MEMORY;
    return IO_FAILED;
  }
  s->closes_handle = true;
  *out = s;
  return IO_DONE;
}

OutputStream* output_open_memory(std::string* sink) {
  return output_open_memory_sized(sink, OUTPUT_BLOCK, OUTPUT_BLOCK,
                                  OUTPUT_SLACK);
}

OutputStream* output_open_memory_sized(std::string* sink, std::size_t block,
                                       std::size_t capacity,
                                       std::size_t slack) {
  OutputStream* s = new_output(SINK_MEMORY, NO_HANDLE, capacity, slack);
  if (s == nullptr) return nullptr;
  s->block = block;
  s->memory = sink;
  return s;
}

int output_status(const OutputStream* s) { return s->status; }
int output_error(const OutputStream* s) { return s->error; }

unsigned long long output_given(const OutputStream* s) {
  return s->status == IO_DONE ? s->written + held_bytes(s) : s->given_at_stop;
}

unsigned long long output_written(const OutputStream* s) { return s->written; }

bool output_is_console(const OutputStream* s) { return s->lines; }

bool output_shows_characters(const OutputStream* s) {
  return s->sink == SINK_SCREEN;
}

void output_show_as(OutputStream* s, int code) {
  if (s->sink == SINK_SCREEN) screen_show_as(&s->screen, code);
}

void output_set_step(OutputStream* s, StepHook step) { s->step = step; }

IoStatus output_flush(OutputStream* s) {
  pass_on(s, held_bytes(s), true);
  return static_cast<IoStatus>(s->status);
}

IoStatus output_finish(OutputStream* s) {
  if (s->finished && held_bytes(s) == 0) {
    return static_cast<IoStatus>(s->status);
  }
  s->finished = true;
  if (s->status == IO_DONE && s->meets_interrupt && interrupt_pending()) {
    stop(s, IO_INTERRUPTED);
  }
  // No look at the interrupt after this last write: once it has written
  // everything, the output is complete.
  pass_on(s, held_bytes(s), false);
  if (s->status == IO_DONE && s->sink == SINK_SCREEN) {
    const IoStatus status = screen_finish(&s->screen, &s->error);
    if (status != IO_DONE) stop(s, status);
  }
  return static_cast<IoStatus>(s->status);
}

IoStatus output_write_whole_blocks(OutputStream* s) {
  if (s->status == IO_FAILED || s->sink == SINK_MEMORY) {
    return static_cast<IoStatus>(s->status);
  }
  const unsigned long long whole =
      output_given(s) / OUTPUT_BLOCK * OUTPUT_BLOCK;
  if (whole <= s->written) return static_cast<IoStatus>(s->status);
  std::size_t done = 0;
  const IoStatus status = sink_write(
      s, s->buf, static_cast<std::size_t>(whole - s->written), &done);
  s->written += done;
  return status;
}

void output_drop(OutputStream* s) {
  if (s == nullptr) return;
  int ignored = 0;
  if (s->closes_handle) platform_close(s->handle, &ignored);
  if (s->owns_buf) std::free(s->buf);
  if (s->owns_self) std::free(s);
}

IoStatus output_close(OutputStream* s, int* error) {
  if (s == nullptr) return IO_DONE;
  IoStatus status = output_finish(s);
  *error = s->error;
  if (s->closes_handle) {
    s->closes_handle = false;
    int close_error = 0;
    if (platform_close(s->handle, &close_error) != IO_DONE &&
        status == IO_DONE) {
      status = IO_FAILED;
      *error = close_error;
    }
  }
  output_drop(s);
  return status;
}
