#include "io/text_stream.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

#include "convert/text_rules.h"
#include "io/platform.h"
#include "io/avx512_switch.h"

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

// Who may change what the streams on disk files hold (pass bytes on, move
// the rest): the run, or, once and for good, the interrupt's handler. An
// interrupt that comes while the run is at it is left pending, and the run
// hands over once what the streams hold is whole again.
enum Writer {
  WRITER_NONE = 0,
  WRITER_RUN = 1,
  WRITER_RUN_INTERRUPTED = 2,  // the run, with an interrupt waiting
  WRITER_INTERRUPT = 3
};
std::atomic<int> g_disk_writer{WRITER_NONE};
static_assert(ATOMIC_INT_LOCK_FREE == 2, "the signal handler needs it");

WriteStepHook g_write_step_hook = nullptr;

void write_step(int step, bool whole) {
  if (g_write_step_hook != nullptr) g_write_step_hook(step, whole);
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
  s->block = OUTPUT_BLOCK;
  return s;
}

// Drops what an input keeps for its rewind.
void drop_kept(TextStream* s) {
  std::free(s->kept);
  s->kept = nullptr;
  s->kept_size = 0;
  s->kept_pos = 0;
  if (s->spill != NO_HANDLE) platform_close(s->spill);
  s->spill = NO_HANDLE;
}

void free_stream(TextStream* s) {
  drop_kept(s);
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

// An input that failed to keep what it read: it ends here, as if the file
// could not be read further.
void fail_keeping(TextStream* s) {
  s->keeping = false;
  s->read_failed = true;
  s->at_stop = true;
}

// Keeps the delivered bytes [p, end) of an input that keeps what it reads:
// in memory while they fit, in the temporary file from then on.
void keep_bytes(TextStream* s, const unsigned char* p,
                const unsigned char* end) {
  const std::size_t n = static_cast<std::size_t>(end - p);
  if (n == 0) return;
  if (s->spill == NO_HANDLE) {
    if (s->kept == nullptr) {
      s->kept = static_cast<unsigned char*>(std::malloc(KEPT_IN_MEMORY));
    }
    if (s->kept != nullptr && s->kept_size + n <= KEPT_IN_MEMORY) {
      std::memcpy(s->kept + s->kept_size, p, n);
      s->kept_size += n;
      return;
    }
    s->spill = platform_open_temporary();
    if (s->spill == NO_HANDLE) {
      fail_keeping(s);
      return;
    }
  }
  if (!platform_write_all(s->spill, p, n)) fail_keeping(s);
}

// Fills the buffer with the next of the kept bytes, from memory, then from
// the temporary file; false once they are all delivered, when the reads go
// on from the file (or the input ends, if it had ended before the rewind).
bool refill_from_kept(TextStream* s) {
  if (s->replay == REPLAY_MEMORY) {
    std::size_t n = s->kept_size - s->kept_pos;
    if (n > s->buf_size) n = s->buf_size;
    if (n > 0) {
      std::memcpy(s->buf, s->kept + s->kept_pos, n);
      s->kept_pos += n;
      s->next = s->buf;
      s->limit = s->buf + n;
      return true;
    }
    s->replay = s->spill != NO_HANDLE ? REPLAY_SPILL : REPLAY_NONE;
  }
  if (s->replay == REPLAY_SPILL) {
    const long n = platform_read(s->spill, s->buf, s->buf_size);
    if (n > 0) {
      s->next = s->buf;
      s->limit = s->buf + n;
      return true;
    }
    if (n < 0) {
      s->read_failed = true;
      s->source_stopped = true;
    }
  }
  s->replay = REPLAY_NONE;
  drop_kept(s);
  if (s->source_stopped) s->at_stop = true;
  return false;
}

void pass_all_held(TextStream* s, TextStream** slot);

// Writes out the stream, takes it off the run's list, closes and frees it.
// The interrupt's handler finds it listed with its bytes held, or not at
// all.
void close_file_stream(TextStream** slot, bool* failed) {
  TextStream* s = *slot;
  if (s == nullptr) return;
  pass_all_held(s, slot);
  const bool closed = platform_close(s->handle);
  if (s->read_failed || s->write_failed || !closed) *failed = true;
  free_stream(s);
}

}  // namespace

int refill_and_read(TextStream* s) {
  if (s->replay != REPLAY_NONE && refill_from_kept(s)) return *s->next++;
  while (!s->at_stop) {
    const long n = take_block(s);
    if (n <= 0) {
      if (n < 0) s->read_failed = true;
      s->at_stop = true;
      break;
    }
    bool stopped = false;
    s->next = s->buf;
    s->limit = apply_reading_rules(s->buf, s->buf + n, &stopped,
                                   wide_blocks_enabled());
    if (stopped) s->at_stop = true;
    if (s->keeping) {
      keep_bytes(s, s->buf, s->limit);
      if (!s->keeping) s->limit = s->buf;  // keeping failed: the input ends
    }
    if (s->next < s->limit) return *s->next++;
  }
  s->next = s->limit;
  return END_OF_INPUT;
}

namespace {

bool on_disk(const TextStream* s) {
  return s->kind != STREAM_MEMORY && s->capacity > OUTPUT_BLOCK;
}

// The run changes what a stream on a disk file holds only between these
// two. The handler's view of the stream is whole outside: the bytes held
// before fill, none of them passed on yet.
void claim_disk_writer(const TextStream* s) {
  if (!on_disk(s)) return;
  int none = WRITER_NONE;
  if (!g_disk_writer.compare_exchange_strong(none, WRITER_RUN)) {
    // The interrupt's handler, on a thread of its own, has taken over and
    // is about to end the process.
    platform_yield_to_interrupt();
  }
}

void release_disk_writer(const TextStream* s) {
  if (!on_disk(s)) return;
  int run = WRITER_RUN;
  if (g_disk_writer.compare_exchange_strong(run, WRITER_NONE)) return;
  // An interrupt came meanwhile and waits: it takes its course now.
  g_disk_writer.store(WRITER_NONE);
  platform_yield_to_interrupt();
}

// Passes on the first n bytes held; false when that fails (and the stream
// was still good).
bool pass_on(TextStream* s, std::size_t n) {
  if (n == 0 || s->write_failed) return true;
  if (s->kind == STREAM_MEMORY) {
    s->mem_sink->append(reinterpret_cast<const char*>(s->buf), n);
    return true;
  }
  if (platform_write_all(s->handle, s->buf, n)) return true;
  s->write_failed = true;
  return false;
}

// After a failed write, once the stream is whole again: going on would
// only convert the rest of the input into nothing.
void after_write_failure(const TextStream* s) {
  if (g_write_failure_handler != nullptr && s != g_stderr) {
    g_write_failure_handler(s);
  }
}

// Passes on everything held; with slot, also takes the stream off the
// run's list before the interrupt's handler may look again.
void pass_all_held(TextStream* s, TextStream** slot) {
  const bool disk = on_disk(s);
  if (disk) write_step(WRITE_STEP_BEGIN, true);
  claim_disk_writer(s);
  if (disk) write_step(WRITE_STEP_CLAIMED, true);
  const bool written = pass_on(s, held_bytes(s));
  if (disk) write_step(WRITE_STEP_PASSED, true);
  s->fill = s->buf;
  if (slot != nullptr) *slot = nullptr;
  if (disk) write_step(WRITE_STEP_FILLED, true);
  release_disk_writer(s);
  if (disk) write_step(WRITE_STEP_RELEASED, true);
  if (!written) after_write_failure(s);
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
  if (held_bytes(s) > 0) pass_all_held(s, nullptr);
}

void flush_blocks(TextStream* s) {
  const bool disk = on_disk(s);
  if (disk) write_step(WRITE_STEP_BEGIN, false);
  claim_disk_writer(s);
  if (disk) write_step(WRITE_STEP_CLAIMED, false);
  const std::size_t held = held_bytes(s);
  const std::size_t n = held - held % s->block;
  const bool written = pass_on(s, n);
  if (disk) write_step(WRITE_STEP_PASSED, false);
  // The rest, less than a block, moves to the front.
  std::memmove(s->buf, s->buf + n, held - n);
  if (disk) write_step(WRITE_STEP_MOVED, false);
  s->fill = s->buf + (held - n);
  if (disk) write_step(WRITE_STEP_FILLED, false);
  release_disk_writer(s);
  if (disk) write_step(WRITE_STEP_RELEASED, false);
  if (!written) after_write_failure(s);
}

void after_console_line(TextStream* s) { flush_stream(s); }

void set_write_failure_handler(WriteFailureHandler handler) {
  g_write_failure_handler = handler;
}

void set_write_step_hook(WriteStepHook hook) { g_write_step_hook = hook; }

bool write_complete_blocks_on_interrupt(bool may_wait) {
  int state = WRITER_NONE;
  while (!g_disk_writer.compare_exchange_strong(state, WRITER_INTERRUPT)) {
    if (state == WRITER_INTERRUPT) {
      // Another handler has taken over and ends the process.
      if (!may_wait) return false;
      platform_yield_to_interrupt();
    }
    // The run is changing what a stream holds: it hands over when done.
    if (state == WRITER_RUN) {
      g_disk_writer.compare_exchange_strong(state, WRITER_RUN_INTERRUPTED);
    }
    if (!may_wait) return false;
    state = WRITER_NONE;
  }
  write_blocks_held(g_output_file);
  write_blocks_held(g_stdout);
  return true;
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

bool standard_output_is(const TextStream* input) {
  return input != nullptr && input->kind != STREAM_MEMORY &&
         platform_same_disk_file(platform_stdout(), input->handle);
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

namespace {

bool can_seek(const TextStream* s) {
  if (s->kind == STREAM_MEMORY) return !s->mem_no_seek;
  return platform_is_regular_file(s->handle);
}

}  // namespace

void keep_input_for_rewind(TextStream* s) {
  if (!can_seek(s)) s->keeping = true;
}

void rewind_input(TextStream* s) {
  if (s->keeping) {
    // Deliver again what was read, then go on from the file.
    s->keeping = false;
    s->source_stopped = s->at_stop;
    s->kept_pos = 0;
    s->replay = REPLAY_MEMORY;
    if (s->spill != NO_HANDLE && !platform_rewind(s->spill)) {
      s->read_failed = true;
      s->source_stopped = true;
      drop_kept(s);
      s->replay = REPLAY_NONE;
    }
  } else if (s->kind == STREAM_MEMORY && !s->mem_no_seek) {
    s->mem_pos = 0;
  } else if (s->kind == STREAM_MEMORY || !platform_rewind(s->handle)) {
    s->read_failed = true;
  }
  s->next = s->buf;
  s->limit = s->buf;
  s->at_stop = s->replay == REPLAY_NONE && s->source_stopped;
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
