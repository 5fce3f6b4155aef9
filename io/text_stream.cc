// The stream buffers and their byte operations: making and freeing
// streams, passing on what an output holds, the memory streams.

#include "io/text_stream.h"

#include <cstdlib>
#include <cstring>

#include "io/platform.h"
#include "io/screen_text.h"
#include "io/stream_parts.h"
#include "zanver.h"

namespace {

// Passes on the first n bytes held and moves the rest to the front; false
// when a write fails (the stream is marked, and later bytes are dropped).
// A write that the interrupt ends (write_parts) ends the run there, with
// what is not written yet at the front of the buffer.
bool pass_on(TextStream* s, std::size_t n) {
  const std::size_t held = held_bytes(s);
  int status = WRITE_DONE;
  if (n > 0 && !s->write_failed) {
    std::size_t done = 0;
    status = write_parts(s, s->buf, n, nullptr, 0, &done);
    if (status == WRITE_INTERRUPTED) {
      std::memmove(s->buf, s->buf + done, held - done);
      s->fill = s->buf + (held - done);
      end_on_interrupt();
    }
  }
  std::memmove(s->buf, s->buf + n, held - n);
  s->fill = s->buf + (held - n);
  if (s->kind != STREAM_MEMORY && n > 0) run_step(STEP_WRITTEN);
  return status == WRITE_DONE;
}

}  // namespace

int write_handle(PlatformHandle h, const unsigned char* a, std::size_t na,
                 const unsigned char* b, std::size_t nb, std::size_t* done) {
  *done = 0;
  while (na + nb > 0) {
    const long put = platform_write_two(h, a, na, b, nb);
    if (put == PLATFORM_INTERRUPTED) return WRITE_INTERRUPTED;
    if (put < 0) return WRITE_FAILED;
    std::size_t k = static_cast<std::size_t>(put);
    *done += k;
    const std::size_t of_a = k < na ? k : na;
    a += of_a;
    na -= of_a;
    b += k - of_a;
    nb -= k - of_a;
  }
  return WRITE_DONE;
}

int write_parts(TextStream* s, const unsigned char* a, std::size_t na,
                const unsigned char* b, std::size_t nb, std::size_t* done) {
  int status = WRITE_DONE;
  if (s->kind == STREAM_MEMORY) {
    s->mem_sink->append(reinterpret_cast<const char*>(a), na);
    s->mem_sink->append(reinterpret_cast<const char*>(b), nb);
    *done = na + nb;
  } else if (s->kind == STREAM_CONSOLE) {
    // Shown as characters where the screen reads them (io/screen_text.h).
    status = write_console(s, a, na, done);
    if (status == WRITE_DONE && nb > 0) {
      std::size_t more = 0;
      status = write_console(s, b, nb, &more);
      *done += more;
    }
  } else {
    status = write_handle(s->handle, a, na, b, nb, done);
  }
  s->written += *done;
  if (status == WRITE_FAILED) s->write_failed = true;
  return status;
}

TextStream* new_stream(int kind, PlatformHandle handle, const char* name,
                       std::size_t buf_size, std::size_t capacity) {
  TextStream* s = static_cast<TextStream*>(std::calloc(1, sizeof(TextStream)));
  unsigned char* buf = static_cast<unsigned char*>(std::malloc(buf_size));
  if (s == nullptr || buf == nullptr) {
    std::free(s);
    std::free(buf);
    return nullptr;
  }
  s->kind = kind;
  s->handle = handle;
  s->name = name;
  s->buf = buf;
  s->buf_size = buf_size;
  s->next = buf;
  s->limit = buf;
  s->fill = buf;
  s->capacity = capacity;
  s->spill = NO_HANDLE;
  s->block = capacity > 0 ? capacity : OUTPUT_BLOCK;
  return s;
}

void drop_kept(TextStream* s) {
  std::free(s->kept);
  s->kept = nullptr;
  s->kept_size = 0;
  s->kept_pos = 0;
  if (s->spill != NO_HANDLE) platform_close(s->spill);
  s->spill = NO_HANDLE;
  s->spill_size = 0;
  s->spill_pos = 0;
}

void free_stream(TextStream* s) {
  drop_kept(s);
  std::free(s->buf);
  std::free(s);
}

bool pass_all_held(TextStream* s) { return pass_on(s, held_bytes(s)); }

void flush_stream(TextStream* s) {
  if (held_bytes(s) > 0) pass_all_held(s);
}

void flush_blocks(TextStream* s) {
  // Whole units only (one write of the capacity but in tests), so that
  // every write is of one size and starts at a multiple of it; the rest
  // stays held.
  const std::size_t held = held_bytes(s);
  pass_on(s, held - held % s->block);
}

void after_console_line(TextStream* s) { flush_stream(s); }

bool write_through(TextStream* out, const unsigned char* p, std::size_t n) {
  const std::size_t held = held_bytes(out);
  const std::size_t total = held + n;
  // Whole units of what is held and the new bytes together, straight from
  // both; the rest, less than a unit, is held. Where that would not take
  // all that is held, the bytes go through the buffer instead.
  const std::size_t want = total - total % WRITE_THROUGH_UNIT;
  if (out->kind == STREAM_MEMORY || out->kind == STREAM_CONSOLE ||
      out->write_failed || total < 2 * WRITE_THROUGH_UNIT || want <= held) {
    while (n > 0 && !out->write_failed) {
      std::size_t room = output_room(out);
      if (room > n) room = n;
      std::memcpy(out->fill, p, room);
      out->fill += room;
      p += room;
      n -= room;
    }
    return !out->write_failed;
  }
  std::size_t done = 0;
  const int status = write_parts(out, out->buf, held, p, want - held, &done);
  if (status == WRITE_INTERRUPTED) {
    // What is not written, held bytes and new ones, to the front. Bytes
    // beyond the room are not given yet; at most a unit is lost from what
    // counts as given, none of it complete blocks written.
    const std::size_t held_left = done < held ? held - done : 0;
    const std::size_t new_done = done < held ? 0 : done - held;
    std::memmove(out->buf, out->buf + (held - held_left), held_left);
    out->fill = out->buf + held_left;
    std::size_t keep = n - new_done;
    const std::size_t room = out->buf_size - held_left;
    if (keep > room) keep = room;
    std::memcpy(out->fill, p + new_done, keep);
    out->fill += keep;
    end_on_interrupt();
  }
  if (status == WRITE_FAILED) {
    out->fill = out->buf;
    return false;
  }
  const std::size_t new_done = want - held;
  std::memcpy(out->buf, p + new_done, n - new_done);
  out->fill = out->buf + (n - new_done);
  run_step(STEP_WRITTEN);
  return true;
}

void write_copied(TextStream* out, const unsigned char* p, std::size_t n) {
  const unsigned char* const end = p + n;
  if (out->kind == STREAM_CONSOLE) {
    while (p < end) write_byte(out, *p++);
    return;
  }
  while (p < end && !out->write_failed) {
    // At most half the room: an LF takes two bytes.
    const std::size_t room = output_room(out);
    const std::size_t left = static_cast<std::size_t>(end - p);
    const std::size_t take = left < room / 2 ? left : room / 2;
    std::size_t put = room;
    zanver_convert_whole(ZANVER_COPY, ZANVER_CRLF_OUTPUT | ZANVER_NO_COUNTS, p,
                         take, out->fill, &put);
    out->fill += put;
    p += take;
  }
}

void write_text(TextStream* s, const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    write_byte(s, static_cast<unsigned char>(*p));
  }
  if (s->kind == STREAM_CONSOLE) flush_stream(s);
}

TextStream* open_memory_input(const unsigned char* data, std::size_t size) {
  return open_memory_input_sized(data, size, INPUT_BLOCK);
}

TextStream* open_memory_output(std::string* sink) {
  return open_memory_output_sized(sink, OUTPUT_BLOCK, OUTPUT_BLOCK,
                                  OUTPUT_SLACK);
}

TextStream* open_memory_input_sized(const unsigned char* data, std::size_t size,
                                    std::size_t buf_size) {
  TextStream* s = new_stream(STREAM_MEMORY, NO_HANDLE, nullptr, buf_size, 0);
  if (s == nullptr) return nullptr;
  s->mem_data = data;
  s->mem_size = size;
  return s;
}

TextStream* open_memory_pipe(const unsigned char* data, std::size_t size) {
  TextStream* s = open_memory_input(data, size);
  if (s != nullptr) s->mem_no_seek = true;
  return s;
}

TextStream* open_memory_output_sized(std::string* sink, std::size_t block,
                                     std::size_t capacity, std::size_t slack) {
  TextStream* s =
      new_stream(STREAM_MEMORY, NO_HANDLE, nullptr, capacity + slack, capacity);
  if (s == nullptr) return nullptr;
  s->block = block;
  s->mem_sink = sink;
  return s;
}

void close_memory_stream(TextStream* s) {
  if (s == nullptr) return;
  flush_stream(s);
  free_stream(s);
}
