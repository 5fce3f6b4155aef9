#ifndef ZANVER_IO_OUTPUT_STREAM_H
#define ZANVER_IO_OUTPUT_STREAM_H

// The output stream: bytes in MS-DOS text mode over a binary sink. Every
// LF (0x0A) written with write_byte or write_text is written as CR LF; no
// other byte is changed. The sink, chosen when the stream is opened, is a
// handle (a file, a pipe, a device, a console that shows bytes), the
// screen's transcoder (standard output on a screen that shows characters,
// io/screen.h) or memory (a test seam). The stream calls nothing above
// it: a failed or interrupted write is its status, which the caller reads.
//
// The fields are the stream's own and its inline operations'; everything
// else goes through the functions below.

#include <cstddef>
#include <string>

#include "io/io_status.h"
#include "io/platform.h"
#include "io/screen.h"

// What an output stream on anything but a console (a file, a pipe, a
// device) holds before it passes its bytes on, in one write of exactly
// this many bytes (what the converters wrote beyond stays held). A console
// is given each line at once instead.
constexpr std::size_t OUTPUT_GROUP = 256 * OUTPUT_BLOCK;
// Room an output buffer has beyond its capacity, so that the converters can
// write a run of bytes without a check per byte (see output_room). What is
// held there is passed on with the next full group, never on its own.
constexpr std::size_t OUTPUT_SLACK = 8 * 1024;
// The buffer of the error stream, which the run gives it (no allocation).
constexpr std::size_t ERROR_CAPACITY = 8 * 1024;
constexpr std::size_t ERROR_BUFFER = ERROR_CAPACITY + OUTPUT_SLACK;

enum SinkKind { SINK_HANDLE = 0, SINK_SCREEN = 1, SINK_MEMORY = 2 };

struct OutputStream {
  // Bytes [buf, fill) are held. Once capacity bytes are held, the next
  // byte written first passes on the whole units of `block` bytes held
  // (capacity is a multiple of it: one write of exactly capacity bytes but
  // in tests); fill may run up to buf + buf_size (capacity + slack) in
  // between.
  unsigned char* fill;
  unsigned char* buf;
  std::size_t buf_size;
  std::size_t capacity;
  std::size_t block;
  bool lines;      // a console: each line is passed on at once
  bool owns_buf;   // buf is freed with the stream
  bool owns_self;  // the stream was allocated by its open
  // IO_DONE until a write fails (IO_FAILED, error) or the interrupt is met
  // (IO_INTERRUPTED); from then on nothing more is written, and the bytes
  // given are counted as they were then (given_at_stop).
  int status;
  int error;
  unsigned long long written;  // bytes passed on so far
  unsigned long long given_at_stop;
  bool meets_interrupt;  // looks at the interrupt after every write
  bool finished;         // output_finish has passed everything on
  StepHook step;
  int sink;  // SinkKind
  PlatformHandle handle;
  bool closes_handle;  // a file the stream opened
  std::string* memory;
  ScreenText screen;
};

// Slow path of the inline operations below: passes on the complete
// blocks held (the whole buffer, but in tests).
void flush_blocks(OutputStream* s);
void after_console_line(OutputStream* s);

inline std::size_t held_bytes(const OutputStream* s) {
  return static_cast<std::size_t>(s->fill - s->buf);
}

inline void put_raw_byte(OutputStream* s, unsigned char b) {
  if (held_bytes(s) >= s->capacity) {
    flush_blocks(s);
    // Stopped, with no room: nothing more counts as given.
    if (held_bytes(s) >= s->capacity) return;
  }
  *s->fill++ = b;
}

// Writes b; an LF is written as CR LF.
inline void write_byte(OutputStream* s, unsigned char b) {
  if (b == 10) {
    put_raw_byte(s, 13);
    put_raw_byte(s, 10);
    if (s->lines) after_console_line(s);
    return;
  }
  put_raw_byte(s, b);
}

// For the converters' run-at-a-time path, on a stream that is not a
// console: the number of bytes that may be stored at s->fill without any
// check, at least OUTPUT_SLACK while the stream's status is IO_DONE (0
// once it is not). Call it only when at least one byte will be written
// next (it may pass on the full blocks first), store the bytes and move
// s->fill past them (output_stored).
inline std::size_t output_room(OutputStream* s) {
  if (held_bytes(s) >= s->capacity) flush_blocks(s);
  if (s->status != IO_DONE) return 0;
  return s->buf_size - held_bytes(s);
}

// Writes the bytes of a zero-terminated text through write_byte; on a
// console they are passed on at once.
void write_text(OutputStream* s, const char* text);

// Writes the bytes [p, p + n) as the copy writes them: every LF as CR LF,
// every other byte unchanged (on a console, each line at once).
void write_copied(OutputStream* out, const unsigned char* p, std::size_t n);

// Standard output: its sink the screen's transcoder on a screen that shows
// characters, else its handle; a console gets each line at once, anything
// else 256 KiB at a time. Null when memory runs out.
OutputStream* output_open_standard_output();
// The error stream, over the caller's buf (ERROR_BUFFER bytes): it never
// fails to open. Messages only: it does not look at the interrupt.
void output_init_standard_error(OutputStream* s, unsigned char* buf);
// Creates or empties the file and opens a stream on it: IO_DONE and *out,
// else IO_FAILED (*error the system's, or IO_NO_MEMORY) or IO_INTERRUPTED.
IoStatus output_open_file(const char* name, OutputStream** out, int* error);

// Test seams: an output stream that appends to *sink whenever its buffer
// is passed on (when full, on output_flush and on output_close). The
// sized one passes on blocks of block bytes once capacity bytes (a
// multiple of block) are held, and has slack bytes of room beyond (at
// least 2).
OutputStream* output_open_memory(std::string* sink);
OutputStream* output_open_memory_sized(std::string* sink, std::size_t block,
                                       std::size_t capacity, std::size_t slack);

// The stream's status (IoStatus) and, when it failed, the error number.
int output_status(const OutputStream* s);
int output_error(const OutputStream* s);
// Bytes given to the stream so far (written and held; for a stream that
// has stopped, as they were then), and written so far.
unsigned long long output_given(const OutputStream* s);
unsigned long long output_written(const OutputStream* s);
bool output_is_console(const OutputStream* s);
// True when the sink is the screen's transcoder: before the code is known
// only ASCII may go to it as it stands.
bool output_shows_characters(const OutputStream* s);
// From here on the screen shows the characters of code (an InputKind, or
// ZANVER_SCREEN_UTF8); nothing for another sink.
void output_show_as(OutputStream* s, int code);
// A hook called after every write (STEP_WRITTEN), before the interrupt is
// looked at.
void output_set_step(OutputStream* s, StepHook step);

// Passes on everything held (before a wait: the prompt, the question). A
// write after which the interrupt is found stops the stream
// (IO_INTERRUPTED).
IoStatus output_flush(OutputStream* s);
// The end of the output: passes on everything held, and the screen's
// last character. IO_INTERRUPTED only when the interrupt was set before
// or a write gave up: an interrupt met after the last write has written
// everything leaves the output complete, IO_DONE.
IoStatus output_finish(OutputStream* s);
// What an interrupted run keeps: writes the complete OUTPUT_BLOCKs of what
// was given (output_given) that are not written yet. With the interrupt
// set, a write that would wait gives up.
IoStatus output_write_whole_blocks(OutputStream* s);
// Finishes the output (output_finish), closes a file the stream opened,
// and frees the stream: IO_FAILED when a write or the close failed
// (*error), IO_INTERRUPTED as output_finish. Null does nothing.
IoStatus output_close(OutputStream* s, int* error);
// Frees the stream and closes its file without writing anything more.
void output_drop(OutputStream* s);

#endif
