// The stream buffers and their byte operations: making and freeing
// streams, passing on what an output holds, the memory streams.

#include "io/text_stream.h"

#include <cstdlib>
#include <cstring>

#include "io/group_writer.h"
#include "io/platform.h"
#include "io/screen_text.h"
#include "io/stream_parts.h"

namespace {

// Passes on the first n bytes held; false when that fails (and the stream
// was still good).
bool pass_on(TextStream* s, std::size_t n) {
  if (n == 0 || s->write_failed) return true;
  if (s->kind == STREAM_MEMORY) {
    s->mem_sink->append(reinterpret_cast<const char*>(s->buf), n);
    return true;
  }
  if (s->kind == STREAM_CONSOLE ? write_console(s, s->buf, n)
                                 : platform_write_all(s->handle, s->buf, n)) {
    return true;
  }
  s->write_failed = true;
  return false;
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
  s->block = OUTPUT_BLOCK;
  return s;
}

void drop_kept(TextStream* s) {
  std::free(s->kept);
  s->kept = nullptr;
  s->kept_size = 0;
  s->kept_pos = 0;
  if (s->spill != NO_HANDLE) platform_close(s->spill);
  s->spill = NO_HANDLE;
}

void free_stream(TextStream* s) {
  stop_group_writer(s);
  drop_kept(s);
  std::free(s->buf);
  std::free(s);
}

bool on_disk(const TextStream* s) {
  return s->kind != STREAM_MEMORY && s->capacity > OUTPUT_BLOCK;
}

void pass_all_held(TextStream* s, TextStream** slot) {
  const bool disk = on_disk(s);
  if (disk) write_step(WRITE_STEP_BEGIN, true);
  claim_disk_writer(s);
  if (disk) write_step(WRITE_STEP_CLAIMED, true);
  // The group handed off last goes first.
  const bool group_written = wait_for_group(s);
  const bool written = pass_on(s, held_bytes(s)) && group_written;
  if (disk) write_step(WRITE_STEP_PASSED, true);
  s->fill = s->buf;
  if (slot != nullptr) *slot = nullptr;
  if (disk) write_step(WRITE_STEP_FILLED, true);
  release_disk_writer(s);
  if (disk) write_step(WRITE_STEP_RELEASED, true);
  if (!written) after_write_failure(s);
}

void flush_stream(TextStream* s) {
  if (held_bytes(s) > 0) pass_all_held(s, nullptr);
}

void flush_blocks(TextStream* s) {
  const bool disk = on_disk(s);
  if (disk) write_step(WRITE_STEP_BEGIN, false);
  claim_disk_writer(s);
  if (disk) write_step(WRITE_STEP_CLAIMED, false);
  // A stream on a disk file passes on whole groups of capacity bytes, so
  // that its writes are all of one size and start at multiples of it (the
  // kernel copies whole, aligned pages faster); the rest stays held.
  const std::size_t held = held_bytes(s);
  const std::size_t unit = disk ? s->capacity : s->block;
  const std::size_t n = held - held % unit;
  bool written = true;
  // On a disk file the group is written by a thread of its own while the
  // run fills the other buffer.
  if (!disk || s->kind == STREAM_MEMORY || !hand_off_group(s, n, &written)) {
    written = pass_on(s, n);
    if (disk) write_step(WRITE_STEP_PASSED, false);
    // The rest moves to the front.
    std::memmove(s->buf, s->buf + n, held - n);
    if (disk) write_step(WRITE_STEP_MOVED, false);
    s->fill = s->buf + (held - n);
    if (disk) write_step(WRITE_STEP_FILLED, false);
  }
  release_disk_writer(s);
  if (disk) write_step(WRITE_STEP_RELEASED, false);
  if (!written) after_write_failure(s);
}

void after_console_line(TextStream* s) { flush_stream(s); }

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

TextStream* open_memory_input_sized(const unsigned char* data,
                                    std::size_t size, std::size_t buf_size) {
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
  TextStream* s = new_stream(STREAM_MEMORY, NO_HANDLE, nullptr,
                             capacity + slack, capacity);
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
