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
// when a write fails (and the stream was still good). A write that an
// interrupt breaks ends the run there, with what is not written yet at the
// front of the buffer.
bool pass_on(TextStream* s, std::size_t n) {
  const std::size_t held = held_bytes(s);
  bool ok = true;
  if (n > 0 && !s->write_failed) {
    if (s->kind == STREAM_MEMORY) {
      s->mem_sink->append(reinterpret_cast<const char*>(s->buf), n);
    } else if (s->kind == STREAM_CONSOLE) {
      // Shown as characters where the screen reads them (io/screen_text.h).
      if (!write_console(s, s->buf, n)) {
        s->write_failed = true;
        ok = false;
      }
    } else {
      std::size_t done = 0;
      while (done < n) {
        const long put = platform_write(s->handle, s->buf + done, n - done);
        if (put == PLATFORM_INTERRUPTED) {
          std::memmove(s->buf, s->buf + done, held - done);
          s->fill = s->buf + (held - done);
          s->written += done;
          end_on_interrupt();
        }
        if (put < 0) {
          s->write_failed = true;
          ok = false;
          break;
        }
        done += static_cast<std::size_t>(put);
      }
    }
    if (ok) s->written += n;
  }
  std::memmove(s->buf, s->buf + n, held - n);
  s->fill = s->buf + (held - n);
  if (s->kind != STREAM_MEMORY && n > 0) run_step(STEP_WRITTEN);
  return ok;
}

}  // namespace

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

bool pass_all_held(TextStream* s) {
  const bool written = pass_on(s, held_bytes(s));
  if (!written) after_write_failure(s);
  return written;
}

void flush_stream(TextStream* s) {
  if (held_bytes(s) > 0) pass_all_held(s);
}

void flush_blocks(TextStream* s) {
  // Whole units only (one write of the capacity but in tests), so that
  // every write is of one size and starts at a multiple of it; the rest
  // stays held.
  const std::size_t held = held_bytes(s);
  if (!pass_on(s, held - held % s->block)) after_write_failure(s);
}

void after_console_line(TextStream* s) { flush_stream(s); }

void write_through(TextStream* out, const unsigned char* p, std::size_t n) {
  const std::size_t held = held_bytes(out);
  const std::size_t total = held + n;
  if (out->kind == STREAM_MEMORY || out->kind == STREAM_CONSOLE ||
      out->write_failed || total < 2 * WRITE_THROUGH_UNIT) {
    while (n > 0) {
      std::size_t room = output_room(out);
      if (room > n) room = n;
      std::memcpy(out->fill, p, room);
      advance_fill(out, out->fill + room);
      p += room;
      n -= room;
    }
    return;
  }
  // Whole units of what is held and the new bytes together, straight from
  // both; the rest, less than a unit, is held.
  std::size_t want = total - total % WRITE_THROUGH_UNIT;
  std::size_t from_held = held;  // of the held bytes, not written yet
  std::size_t done_held = 0;
  std::size_t done_new = 0;
  while (want > 0) {
    const long put =
        platform_write_two(out->handle, out->buf + done_held, from_held,
                           p + done_new, want - from_held);
    if (put == PLATFORM_INTERRUPTED) {
      // What is not written, held bytes and new ones, to the front.
      std::memmove(out->buf, out->buf + done_held, from_held);
      out->fill = out->buf + from_held;
      out->written += done_held + done_new;
      // Bytes beyond the room are not given yet; at most a unit is lost
      // from what counts as given, none of it complete blocks written.
      std::size_t keep = n - done_new;
      const std::size_t room = out->buf_size - from_held;
      if (keep > room) keep = room;
      std::memcpy(out->fill, p + done_new, keep);
      out->fill += keep;
      end_on_interrupt();
    }
    if (put < 0) {
      out->write_failed = true;
      out->fill = out->buf;
      after_write_failure(out);
      return;
    }
    std::size_t k = static_cast<std::size_t>(put);
    const std::size_t of_held = k < from_held ? k : from_held;
    done_held += of_held;
    from_held -= of_held;
    done_new += k - of_held;
    want -= k;
  }
  out->written += total - total % WRITE_THROUGH_UNIT;
  std::memcpy(out->buf, p + done_new, n - done_new);
  out->fill = out->buf + (n - done_new);
  run_step(STEP_WRITTEN);
}

void write_copied(TextStream* out, const unsigned char* p, std::size_t n) {
  const unsigned char* const end = p + n;
  if (out->kind == STREAM_CONSOLE) {
    while (p < end) write_byte(out, *p++);
    return;
  }
  while (p < end) {
    // At most half the room: an LF takes two bytes.
    const std::size_t room = output_room(out);
    const std::size_t left = static_cast<std::size_t>(end - p);
    const std::size_t take = left < room / 2 ? left : room / 2;
    const std::size_t put = zanver_convert_buffer(
        ZANVER_COPY, ZANVER_CRLF_OUTPUT | ZANVER_NO_COUNTS, p, take, out->fill,
        room);
    advance_fill(out, out->fill + put);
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
