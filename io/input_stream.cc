// The input stream: filling the buffer under the reading rules, the peek
// at the first bytes as stored, and what an input that can't be rewound
// keeps for its rewind.

#include "io/input_stream.h"

#include <cstdlib>
#include <cstring>

#include "io/interrupt.h"
#include "io/kernel_switch.h"
#include "zanver.h"

namespace {

// The buffer asked for a pipe the run reads: its writer may run 1 MiB
// ahead, and the run reads as much as the pipe holds at once.
constexpr int INPUT_PIPE = 1 << 20;

bool from_memory(const InputStream* s) { return s->source.handle == NO_HANDLE; }

// Reading ends here: a failure (with its error number) or the interrupt.
void end_reading(InputStream* s, IoStatus status, int error) {
  if (s->status == IO_DONE) {
    s->status = status;
    s->error = error;
  }
  s->at_stop = true;
}

// The one read: up to n raw bytes of the source into p; the number of
// bytes, 0 at the end or when reading ended (the stream's status says
// how).
std::size_t read_source(InputStream* s, unsigned char* p, std::size_t n) {
  InputSource& src = s->source;
  if (from_memory(s)) {
    if (n > src.size - src.pos) n = src.size - src.pos;
    if (n > 0) std::memcpy(p, src.data + src.pos, n);
    src.pos += n;
    return n;
  }
  std::size_t got = 0;
  int error = 0;
  const IoStatus status = platform_read(src.handle, p, n, &got, &error);
  if (status != IO_DONE) end_reading(s, status, error);
  return got;
}

// After a read of a block: the hook, then the interrupt. False when the
// interrupt is met: the block is not delivered.
bool read_step(InputStream* s) {
  if (s->step.call != nullptr) s->step.call(s->step.context, STEP_READ);
  if (s->meets_interrupt && interrupt_pending()) {
    end_reading(s, IO_INTERRUPTED, 0);
    return false;
  }
  return true;
}

// Up to n of the bytes input_peek_stored_start read, into p (which may be
// where they are).
std::size_t take_stored(InputStream* s, unsigned char* p, std::size_t n) {
  InputPeek& peek = s->peek;
  if (n > peek.held) n = peek.held;
  if (p != s->buf + peek.pos) std::memmove(p, s->buf + peek.pos, n);
  peek.pos += n;
  peek.held -= n;
  return n;
}

// The next raw bytes of the input, up to n, into p: those the peek read
// first, then nothing more when the input ended among them, else the
// source's.
std::size_t read_input(InputStream* s, unsigned char* p, std::size_t n) {
  if (s->peek.held > 0) return take_stored(s, p, n);
  if (s->peek.ended) return 0;
  return read_source(s, p, n);
}

void drop_kept(InputKeeper* k) {
  std::free(k->kept);
  k->kept = nullptr;
  k->kept_size = 0;
  k->kept_pos = 0;
  int ignored = 0;
  if (k->spill != NO_HANDLE) platform_close(k->spill, &ignored);
  k->spill = NO_HANDLE;
  k->spill_size = 0;
  k->spill_pos = 0;
}

// An input that failed to keep what it read: it ends at the last byte
// kept, as if the file could not be read further (or, when the interrupt
// ended the keeping, as interrupted). The rewind delivers the bytes kept,
// then the end.
void fail_keeping(InputStream* s, IoStatus status, int error) {
  s->keeper.failed = true;
  end_reading(s, status, error);
}

// True for a byte that every converter writes as it stands (0x00..0x80,
// 0xA0): it is no lead byte of either code and no half-width katakana. A
// screen that shows characters shows 0x80 and 0xA0 as the code the run
// writes tells, which is not known yet: there only ASCII goes out.
bool same_in_every_converter(unsigned char b, bool ascii_only) {
  return ascii_only ? b < 0x80 : b <= 0x80 || b == 0xA0;
}

// Keeps the delivered bytes [p, end) of an input that keeps what it reads:
// in memory while they fit (and memory is to be had), in the temporary
// file from then on. Before the first byte that a converter reads
// differently, the bytes go to the direct output instead. False when
// keeping failed: none of these bytes is delivered then.
bool keep_bytes(InputStream* s, const unsigned char* p,
                const unsigned char* end) {
  InputKeeper& k = s->keeper;
  if (k.failed) return false;
  if (k.direct != nullptr) {
    const bool ascii_only = output_shows_characters(k.direct);
    const unsigned char* first = p;
    while (first < end && same_in_every_converter(*first, ascii_only)) ++first;
    write_copied(k.direct, p, static_cast<std::size_t>(first - p));
    k.direct_taken += static_cast<unsigned long long>(first - p);
    if (output_status(k.direct) != IO_DONE) {
      // Nothing more can be written: the input need not be read further
      // (the run reports how the output ended).
      s->at_stop = true;
      return true;
    }
    if (first == end) return true;
    k.direct = nullptr;  // from here on, everything is kept
    p = first;
  }
  const std::size_t n = static_cast<std::size_t>(end - p);
  if (n == 0) return true;
  if (k.spill == NO_HANDLE) {
    if (k.kept == nullptr) {
      k.kept = static_cast<unsigned char*>(std::malloc(KEPT_IN_MEMORY));
    }
    if (k.kept != nullptr && k.kept_size + n <= KEPT_IN_MEMORY) {
      std::memcpy(k.kept + k.kept_size, p, n);
      k.kept_size += n;
      return true;
    }
    int error = 0;
    const IoStatus opened = platform_open_temporary(&k.spill, &error);
    if (opened != IO_DONE) {
      fail_keeping(s, opened, error);
      return false;
    }
  }
  std::size_t done = 0;
  int error = 0;
  const IoStatus status =
      platform_write_all(k.spill, p, n, nullptr, 0, &done, &error);
  if (status != IO_DONE) {
    fail_keeping(s, status, error);
    return false;
  }
  k.spill_size += n;
  return true;
}

// Fills the buffer with the next of the kept bytes, from memory, then from
// the temporary file; false once they are all delivered, when the reads go
// on from the source (or the input ends, if it had ended before the
// rewind).
bool refill_from_kept(InputStream* s) {
  InputKeeper& k = s->keeper;
  if (k.replay == REPLAY_MEMORY) {
    std::size_t n = k.kept_size - k.kept_pos;
    if (n > s->buf_size) n = s->buf_size;
    if (n > 0) {
      std::memcpy(s->buf, k.kept + k.kept_pos, n);
      k.kept_pos += n;
      s->next = s->buf;
      s->limit = s->buf + n;
      return true;
    }
    k.replay = k.spill != NO_HANDLE ? REPLAY_SPILL : REPLAY_NONE;
  }
  if (k.replay == REPLAY_SPILL) {
    // Only the bytes counted as kept: a write that failed may have left
    // part of its bytes behind them.
    std::size_t want = s->buf_size;
    if (k.spill_size - k.spill_pos < want) {
      want = static_cast<std::size_t>(k.spill_size - k.spill_pos);
    }
    std::size_t got = 0;
    int error = 0;
    const IoStatus status =
        want > 0 ? platform_read(k.spill, s->buf, want, &got, &error) : IO_DONE;
    if (status == IO_DONE && got > 0) {
      k.spill_pos += got;
      s->next = s->buf;
      s->limit = s->buf + got;
      return true;
    }
    if (status != IO_DONE) {
      end_reading(s, status, error);
      k.source_stopped = true;
    }
  }
  k.replay = REPLAY_NONE;
  drop_kept(&k);
  if (k.source_stopped) s->at_stop = true;
  return false;
}

bool can_seek(const InputStream* s) {
  if (from_memory(s)) return !s->source.no_seek;
  return platform_is_regular_file(s->source.handle);
}

InputStream* new_input(PlatformHandle h, std::size_t buf_size) {
  InputStream* s =
      static_cast<InputStream*>(std::calloc(1, sizeof(InputStream)));
  unsigned char* buf = static_cast<unsigned char*>(std::malloc(buf_size));
  if (s == nullptr || buf == nullptr) {
    std::free(s);
    std::free(buf);
    return nullptr;
  }
  s->buf = buf;
  s->buf_size = buf_size;
  s->next = buf;
  s->limit = buf;
  s->source.handle = h;
  s->keeper.spill = NO_HANDLE;
  s->meets_interrupt = h != NO_HANDLE;
  return s;
}

}  // namespace

int refill_and_read(InputStream* s) {
  if (s->keeper.replay != REPLAY_NONE && refill_from_kept(s)) {
    return *s->next++;
  }
  // What is kept for the rewind is kept in the pieces of a file's reads,
  // so that KEPT_IN_MEMORY holds several of them.
  const std::size_t want = s->keeper.keeping && s->buf_size > INPUT_BLOCK
                               ? INPUT_BLOCK
                               : s->buf_size;
  while (!s->at_stop) {
    const std::size_t n = read_input(s, s->buf, want);
    if (n == 0) {
      s->at_stop = true;
      break;
    }
    std::size_t kept = n;
    if (!s->peek.as_stored &&
        zanver_reading_rules(s->buf, &kept, kernel_flag()) == ZANVER_END) {
      s->at_stop = true;
    }
    s->next = s->buf;
    s->limit = s->buf + kept;
    if (s->keeper.keeping && !keep_bytes(s, s->buf, s->limit)) {
      s->limit = s->buf;  // keeping failed: the input ends before them
    }
    if (!from_memory(s) && !read_step(s)) s->limit = s->buf;
    if (s->next < s->limit) return *s->next++;
  }
  s->next = s->limit;
  return END_OF_INPUT;
}

IoStatus input_open_file(const char* name, InputStream** in, int* error) {
  *in = nullptr;
  PlatformHandle h = NO_HANDLE;
  const IoStatus status = platform_open_read(name, &h, error);
  if (status != IO_DONE) return status;
  // A pipe is read up to its whole buffer at a time: a read that finds a
  // full pipe wakes its writer, so the fewer reads, the fewer wake-ups
  // (100 MB took a sixth less processor time in 1 MiB reads than in 64 KiB
  // ones: bench/README.md, "A pipe read a whole buffer at a time").
  const int pipe_size = platform_widen_pipe(h, INPUT_PIPE);
  std::size_t block = INPUT_BLOCK;
  if (pipe_size > static_cast<int>(block)) {
    block = static_cast<std::size_t>(pipe_size < INPUT_PIPE ? pipe_size
                                                            : INPUT_PIPE);
  }
  InputStream* s = new_input(h, block);
  if (s == nullptr) {
    int ignored = 0;
    platform_close(h, &ignored);
    *error = IO_NO_MEMORY;
    return IO_FAILED;
  }
  *in = s;
  return IO_DONE;
}

InputStream* input_open_memory(const unsigned char* data, std::size_t size) {
  return input_open_memory_sized(data, size, INPUT_BLOCK);
}

InputStream* input_open_memory_pipe(const unsigned char* data, std::size_t size,
                                    std::size_t buf_size) {
  InputStream* s = input_open_memory_sized(data, size, buf_size);
  if (s != nullptr) s->source.no_seek = true;
  return s;
}

InputStream* input_open_memory_sized(const unsigned char* data,
                                     std::size_t size, std::size_t buf_size) {
  InputStream* s = new_input(NO_HANDLE, buf_size);
  if (s == nullptr) return nullptr;
  s->source.data = data;
  s->source.size = size;
  return s;
}

int input_status(const InputStream* s) { return s->status; }
int input_error(const InputStream* s) { return s->error; }
void input_set_step(InputStream* s, StepHook step) { s->step = step; }

bool file_exists(const char* name) { return platform_exists(name); }

bool input_same_file(const InputStream* s, const char* name) {
  return s != nullptr && !from_memory(s) &&
         platform_same_file(s->source.handle, name);
}

bool input_is_standard_output(const InputStream* s) {
  return s != nullptr && !from_memory(s) &&
         platform_same_disk_file(platform_stdout(), s->source.handle);
}

void input_keep_for_rewind(InputStream* s, OutputStream* direct) {
  if (can_seek(s)) return;
  s->keeper.keeping = true;
  s->keeper.direct = direct;
}

unsigned long long input_direct_taken(const InputStream* s) {
  return s->keeper.direct_taken;
}

bool input_keeps_in_a_file(const InputStream* s) {
  return s->keeper.spill != NO_HANDLE;
}

const unsigned char* input_peek_stored_start(InputStream* s,
                                             std::size_t* size) {
  // Exactly the first INPUT_BLOCK bytes (fewer only at the end), however
  // large the buffer: the test must see the same bytes however the input
  // comes.
  const std::size_t want =
      s->buf_size < INPUT_BLOCK ? s->buf_size : INPUT_BLOCK;
  std::size_t n = 0;
  while (n < want) {
    const std::size_t got = read_source(s, s->buf + n, want - n);
    if (!from_memory(s) && !read_step(s)) break;
    if (got == 0) {
      s->peek.ended = true;
      break;
    }
    n += got;
  }
  // A failure here still lets the bytes read be delivered (the status
  // keeps it); only the interrupt ends the input at once.
  s->at_stop = s->status == IO_INTERRUPTED;
  s->next = s->buf;
  s->limit = s->buf;
  s->peek.pos = 0;
  s->peek.held = n;
  *size = n;
  return s->buf;
}

void input_read_as_stored(InputStream* s) { s->peek.as_stored = true; }

void input_rewind(InputStream* s) {
  InputKeeper& k = s->keeper;
  if (k.keeping) {
    // Deliver again what was read, then go on from the source.
    k.keeping = false;
    k.direct = nullptr;
    k.source_stopped = s->at_stop || k.failed;
    k.kept_pos = 0;
    k.spill_pos = 0;
    k.replay = REPLAY_MEMORY;
    int error = 0;
    if (k.spill != NO_HANDLE && platform_seek(k.spill, 0, &error) != IO_DONE) {
      end_reading(s, IO_FAILED, error);
      k.source_stopped = true;
      drop_kept(&k);
      k.replay = REPLAY_NONE;
    }
  } else if (from_memory(s) && !s->source.no_seek) {
    s->source.pos = 0;
  } else {
    int error = 0;
    if (from_memory(s) ||
        platform_seek(s->source.handle, 0, &error) != IO_DONE) {
      end_reading(s, IO_FAILED, error);
    }
  }
  if (!k.keeping && k.replay == REPLAY_NONE) {
    // Read from the start again: what the peek read is there.
    s->peek.held = 0;
    s->peek.ended = false;
  }
  s->next = s->buf;
  s->limit = s->buf;
  s->at_stop = (k.replay == REPLAY_NONE && k.source_stopped) ||
               s->status == IO_INTERRUPTED;
}

IoStatus input_close(InputStream* s, int* error) {
  if (s == nullptr) return IO_DONE;
  IoStatus status = static_cast<IoStatus>(s->status);
  *error = s->error;
  drop_kept(&s->keeper);
  if (!from_memory(s)) {
    int close_error = 0;
    if (platform_close(s->source.handle, &close_error) != IO_DONE &&
        status == IO_DONE) {
      status = IO_FAILED;
      *error = close_error;
    }
  }
  std::free(s->buf);
  std::free(s);
  return status;
}
