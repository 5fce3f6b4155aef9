#include "io/text_stream.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "io/platform.h"
#include "io/wide_bytes.h"

namespace {

// The run opens at most one input file and one output file; memory streams
// are the tests' and are not listed here.
TextStream* g_input_file = nullptr;
TextStream* g_output_file = nullptr;
TextStream* g_stdout = nullptr;
TextStream* g_stderr = nullptr;
bool g_input_read_failed = false;
bool g_output_write_failed = false;
WriteFailureHandler g_write_failure_handler = nullptr;

// Who may pass on the blocks of the streams on disk files: the run, or,
// once and for good, the interrupt's handler.
enum Writer { WRITER_NONE = 0, WRITER_RUN = 1, WRITER_INTERRUPT = 2 };
std::atomic<int> g_disk_writer{WRITER_NONE};
static_assert(ATOMIC_INT_LOCK_FREE == 2, "the signal handler needs it");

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
  s->block = OUTPUT_BLOCK;
  return s;
}

void free_stream(TextStream* s) {
  std::free(s->buf);
  std::free(s);
}

// The capacity of an output stream on h: a pipe or a device gets one block
// (a write of one block to a pipe is never split), a file on disk many.
std::size_t output_capacity(PlatformHandle h) {
  return platform_is_regular_file(h) ? DISK_OUTPUT_CAPACITY : OUTPUT_BLOCK;
}

TextStream* std_stream(TextStream** slot, PlatformHandle h) {
  if (*slot == nullptr) {
    const bool console = platform_is_console(h);
    const std::size_t capacity = console ? OUTPUT_BLOCK : output_capacity(h);
    *slot = new_stream(console ? STREAM_CONSOLE : STREAM_FILE, h, nullptr,
                       capacity + OUTPUT_SLACK, capacity);
    if (*slot == nullptr) platform_exit(1);
  }
  return *slot;
}

// Drops every CR from [p, end) and cuts the bytes at the first 0x1A.
// Returns the new end; sets *stopped when a 0x1A was met. Works a run at a
// time: memchr finds the next CR, memmove closes the gap.
unsigned char* apply_reading_rules_by_runs(unsigned char* p, unsigned char* end,
                                           bool* stopped) {
  void* eof = std::memchr(p, 26, static_cast<std::size_t>(end - p));
  if (eof != nullptr) {
    end = static_cast<unsigned char*>(eof);
    *stopped = true;
  }
  unsigned char* cr = static_cast<unsigned char*>(
      std::memchr(p, 13, static_cast<std::size_t>(end - p)));
  if (cr == nullptr) return end;
  unsigned char* out = cr;
  for (p = cr + 1; p < end; p = cr + 1) {
    cr = static_cast<unsigned char*>(
        std::memchr(p, 13, static_cast<std::size_t>(end - p)));
    if (cr == nullptr) cr = end;
    const std::size_t run = static_cast<std::size_t>(cr - p);
    std::memmove(out, p, run);
    out += run;
  }
  return out;
}

#if ZANVER_WIDE_BLOCKS
// The same, 64 bytes at a time with AVX-512: the bytes before the first
// 0x1A that are not CRs, packed together with a byte compress and stored
// over what was read (never past the end of the 64 bytes just read).
ZANVER_WIDE_TARGET unsigned char* apply_reading_rules_wide(unsigned char* p,
                                                           unsigned char* end,
                                                           bool* stopped) {
  const __m512i crs = _mm512_set1_epi8(13);
  const __m512i eofs = _mm512_set1_epi8(26);
  unsigned char* out = p;
  while (p < end) {
    const std::size_t left = static_cast<std::size_t>(end - p);
    const std::uint64_t here =
        left >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << left) - 1;
    const __m512i v = _mm512_maskz_loadu_epi8(here, p);
    std::uint64_t kept = here & ~_mm512_cmpeq_epi8_mask(v, crs);
    const std::uint64_t eof = here & _mm512_cmpeq_epi8_mask(v, eofs);
    if (eof != 0) {
      // Only the bytes before the first 0x1A.
      kept &= (eof & (0 - eof)) - 1;
      *stopped = true;
    }
    const std::uint64_t count =
        static_cast<std::uint64_t>(__builtin_popcountll(kept));
    _mm512_mask_storeu_epi8(
        out, count >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << count) - 1,
        _mm512_maskz_compress_epi8(kept, v));
    out += count;
    if (eof != 0) break;
    p += left >= 64 ? 64 : left;
  }
  return out;
}
#endif

unsigned char* apply_reading_rules(unsigned char* p, unsigned char* end,
                                   bool* stopped) {
#if ZANVER_WIDE_BLOCKS
  if (wide_blocks_enabled()) return apply_reading_rules_wide(p, end, stopped);
#endif
  return apply_reading_rules_by_runs(p, end, stopped);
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
  const bool on_disk = s->capacity > OUTPUT_BLOCK;
  if (on_disk) {
    int none = WRITER_NONE;
    if (!g_disk_writer.compare_exchange_strong(none, WRITER_RUN)) {
      // The interrupt's handler, on a thread of its own, has taken over
      // and is about to end the process.
      for (;;) {
      }
    }
  }
  const bool written = platform_write_all(s->handle, s->buf, n);
  if (on_disk) g_disk_writer.store(WRITER_NONE);
  if (written) return;
  s->write_failed = true;
  // Going on would only convert the rest of the input into nothing.
  if (g_write_failure_handler != nullptr && s != g_stderr) {
    g_write_failure_handler(s);
  }
}

// The interrupt's share of one stream: the complete blocks held before its
// last byte. A buffer of one block passes a full block on only when the
// next byte comes, so the block that ends with the last byte stays held.
void write_blocks_held(TextStream* s) {
  if (s == nullptr || s->capacity <= OUTPUT_BLOCK || s->write_failed) return;
  std::atomic_signal_fence(std::memory_order_acquire);
  const std::size_t held = held_bytes(s);
  if (held == 0) return;
  const std::size_t n = (held - 1) / OUTPUT_BLOCK * OUTPUT_BLOCK;
  if (n > 0) platform_write_all(s->handle, s->buf, n);
}

}  // namespace

void flush_stream(TextStream* s) {
  pass_on(s, held_bytes(s));
  s->fill = s->buf;
}

void flush_blocks(TextStream* s) {
  const std::size_t held = held_bytes(s);
  const std::size_t n = held - held % s->block;
  pass_on(s, n);
  // The rest, less than a block, moves to the front.
  std::memmove(s->buf, s->buf + n, held - n);
  s->fill = s->buf + (held - n);
}

void after_console_line(TextStream* s) { flush_stream(s); }

void set_write_failure_handler(WriteFailureHandler handler) {
  g_write_failure_handler = handler;
}

void write_complete_blocks_on_interrupt(bool may_wait) {
  int none = WRITER_NONE;
  while (!g_disk_writer.compare_exchange_strong(none, WRITER_INTERRUPT)) {
    // A write of whole blocks is in progress: on this thread it has either
    // not begun or it is done, which leaves whole blocks either way.
    if (!may_wait || none == WRITER_INTERRUPT) return;
    none = WRITER_NONE;
  }
  write_blocks_held(g_output_file);
  write_blocks_held(g_stdout);
}

void write_text(TextStream* s, const char* text) {
  for (const char* p = text; *p != '\0'; ++p) {
    write_byte(s, static_cast<unsigned char>(*p));
  }
  if (s->kind == STREAM_CONSOLE) flush_stream(s);
}

TextStream* standard_output() {
  return std_stream(&g_stdout, platform_stdout());
}
TextStream* standard_error() {
  return std_stream(&g_stderr, platform_stderr());
}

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
  const std::size_t capacity = output_capacity(h);
  TextStream* s =
      new_stream(STREAM_FILE, h, name, capacity + OUTPUT_SLACK, capacity);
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
