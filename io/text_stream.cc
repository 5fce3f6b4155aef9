#include "io/text_stream.h"

#include <cstdlib>
#include <cstring>

#include "io/platform.h"

namespace {

// The run opens at most one input file and one output file; memory streams
// are the tests' and are not listed here.
TextStream* g_input_file = nullptr;
TextStream* g_output_file = nullptr;
TextStream* g_stdout = nullptr;
TextStream* g_stderr = nullptr;
bool g_input_read_failed = false;
bool g_output_write_failed = false;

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
  return s;
}

void free_stream(TextStream* s) {
  std::free(s->buf);
  std::free(s);
}

TextStream* std_stream(TextStream** slot, PlatformHandle h) {
  if (*slot == nullptr) {
    const bool console = platform_is_console(h);
    *slot = new_stream(console ? STREAM_CONSOLE : STREAM_FILE, h, nullptr,
                       OUTPUT_BLOCK + OUTPUT_SLACK, OUTPUT_BLOCK);
    if (*slot == nullptr) platform_exit(1);
  }
  return *slot;
}

// Drops every CR from [p, end) and cuts the bytes at the first 0x1A.
// Returns the new end; sets *stopped when a 0x1A was met.
unsigned char* apply_reading_rules(unsigned char* p, unsigned char* end,
                                   bool* stopped) {
  unsigned char* out = p;
  for (; p < end; ++p) {
    const unsigned char b = *p;
    if (b == 13) continue;
    if (b == 26) {
      *stopped = true;
      break;
    }
    *out++ = b;
  }
  return out;
}

// Takes the next raw block into buf; the number of bytes, 0 at the end, -1
// on failure.
long take_block(TextStream* s) {
  if (s->kind == STREAM_MEMORY) {
    std::size_t n = s->mem_size - s->mem_pos;
    if (n > s->buf_size) n = s->buf_size;
    if (n > 0) std::memcpy(s->buf, s->mem_data + s->mem_pos, n);
    s->mem_pos += n;
    return static_cast<long>(n);
  }
  return platform_read(s->handle, s->buf, s->buf_size);
}

void close_file_stream(TextStream** slot, bool* failed) {
  TextStream* s = *slot;
  if (s == nullptr) return;
  flush_stream(s);
  const bool closed = platform_close(s->handle);
  if (s->read_failed || s->write_failed || !closed) *failed = true;
  free_stream(s);
  *slot = nullptr;
}

}  // namespace

int refill_and_read(TextStream* s) {
  while (!s->at_stop) {
    const long n = take_block(s);
    if (n <= 0) {
      if (n < 0) s->read_failed = true;
      s->at_stop = true;
      break;
    }
    bool stopped = false;
    s->next = s->buf;
    s->limit = apply_reading_rules(s->buf, s->buf + n, &stopped);
    if (stopped) s->at_stop = true;
    if (s->next < s->limit) return *s->next++;
  }
  s->next = s->limit;
  return END_OF_INPUT;
}

namespace {

// Passes on the first n bytes held.
void pass_on(TextStream* s, std::size_t n) {
  if (n == 0 || s->write_failed) return;
  if (s->kind == STREAM_MEMORY) {
    s->mem_sink->append(reinterpret_cast<const char*>(s->buf), n);
    return;
  }
  if (!platform_write_all(s->handle, s->buf, n)) s->write_failed = true;
}

}  // namespace

void flush_stream(TextStream* s) {
  pass_on(s, held_bytes(s));
  s->fill = s->buf;
}

void flush_blocks(TextStream* s) {
  const std::size_t held = held_bytes(s);
  const std::size_t n = held - held % OUTPUT_BLOCK;
  pass_on(s, n);
  // The rest, less than a block, moves to the front.
  std::memmove(s->buf, s->buf + n, held - n);
  s->fill = s->buf + (held - n);
}

void after_console_line(TextStream* s) { flush_stream(s); }

void write_text(TextStream* s, const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    write_byte(s, static_cast<unsigned char>(*p));
  }
  if (s->kind == STREAM_CONSOLE) flush_stream(s);
}

TextStream* standard_output() { return std_stream(&g_stdout, platform_stdout()); }
TextStream* standard_error() { return std_stream(&g_stderr, platform_stderr()); }

TextStream* open_text_input(const char* name) {
  const PlatformHandle h = platform_open_read(name);
  if (h == NO_HANDLE) return nullptr;
  TextStream* s = new_stream(STREAM_FILE, h, name, INPUT_BLOCK, 0);
  if (s == nullptr) {
    platform_close(h);
    return nullptr;
  }
  g_input_file = s;
  return s;
}

bool file_exists(const char* name) { return platform_exists(name); }

bool same_file(const TextStream* input, const char* name) {
  return input != nullptr && input->kind != STREAM_MEMORY &&
         platform_same_file(input->handle, name);
}

TextStream* open_text_output(const char* name) {
  const PlatformHandle h = platform_open_write(name);
  if (h == NO_HANDLE) return nullptr;
  TextStream* s = new_stream(STREAM_FILE, h, name, OUTPUT_BLOCK + OUTPUT_SLACK,
                             OUTPUT_BLOCK);
  if (s == nullptr) {
    platform_close(h);
    return nullptr;
  }
  g_output_file = s;
  return s;
}

void rewind_input(TextStream* s) {
  if (s->kind == STREAM_MEMORY) {
    s->mem_pos = 0;
  } else if (!platform_rewind(s->handle)) {
    s->read_failed = true;
  }
  s->next = s->buf;
  s->limit = s->buf;
  s->at_stop = false;
}

void close_all_files() {
  close_file_stream(&g_input_file, &g_input_read_failed);
  close_file_stream(&g_output_file, &g_output_write_failed);
}

bool input_file_read_failed() {
  return g_input_read_failed ||
         (g_input_file != nullptr && g_input_file->read_failed);
}

bool output_file_write_failed() {
  return g_output_write_failed ||
         (g_output_file != nullptr && g_output_file->write_failed);
}

bool flush_standard_output() {
  TextStream* s = standard_output();
  flush_stream(s);
  return !s->write_failed;
}

void end_run(int exit_code) {
  if (g_stdout != nullptr) flush_stream(g_stdout);
  if (g_stderr != nullptr) flush_stream(g_stderr);
  close_all_files();
  platform_exit(exit_code);
}

TextStream* open_memory_input(const unsigned char* data, std::size_t size) {
  TextStream* s = new_stream(STREAM_MEMORY, NO_HANDLE, nullptr, INPUT_BLOCK, 0);
  if (s == nullptr) return nullptr;
  s->mem_data = data;
  s->mem_size = size;
  return s;
}

TextStream* open_memory_output(std::string* sink) {
  TextStream* s =
      new_stream(STREAM_MEMORY, NO_HANDLE, nullptr, OUTPUT_BLOCK + OUTPUT_SLACK,
                 OUTPUT_BLOCK);
  if (s == nullptr) return nullptr;
  s->mem_sink = sink;
  return s;
}

void close_memory_stream(TextStream* s) {
  if (s == nullptr) return;
  flush_stream(s);
  free_stream(s);
}
