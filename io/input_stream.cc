// The reading side of the text streams: filling the buffer under the
// reading rules, and what an input that can't be rewound keeps for its
// rewind.

#include <cstdlib>
#include <cstring>

#include "io/kernel_switch.h"
#include "io/platform.h"
#include "io/screen_text.h"
#include "io/stream_parts.h"
#include "io/text_stream.h"
#include "zanver.h"

namespace {

// The one read: up to n raw bytes of h (of the memory source for a memory
// stream) into p; the number of bytes, 0 at the end, -1 on failure. The
// interrupt ends the run here.
long read_raw(TextStream* s, PlatformHandle h, unsigned char* p,
              std::size_t n) {
  if (s->kind == STREAM_MEMORY && h == s->handle) {
    if (n > s->mem_size - s->mem_pos) n = s->mem_size - s->mem_pos;
    if (n > 0) std::memcpy(p, s->mem_data + s->mem_pos, n);
    s->mem_pos += n;
    return static_cast<long>(n);
  }
  const long got = platform_read(h, p, n);
  if (got == PLATFORM_INTERRUPTED) end_on_interrupt();
  return got;
}

// Up to n of the bytes peek_stored_start read, into p (which may be where
// they are).
long take_stored(TextStream* s, unsigned char* p, std::size_t n) {
  if (n > s->stored_held) n = s->stored_held;
  if (p != s->buf + s->stored_pos) std::memmove(p, s->buf + s->stored_pos, n);
  s->stored_pos += n;
  s->stored_held -= n;
  return static_cast<long>(n);
}

// The next raw bytes of the input, up to n, into p: those peek_stored_start
// read first, then nothing more when the input ended among them, else
// read_raw's.
long read_input(TextStream* s, unsigned char* p, std::size_t n) {
  if (s->stored_held > 0) return take_stored(s, p, n);
  if (s->stored_ended) return 0;
  return read_raw(s, s->handle, p, n);
}

// An input that failed to keep what it read: it ends at the last byte
// kept, as if the file could not be read further. The rewind delivers the
// bytes kept, then the end.
void fail_keeping(TextStream* s) {
  s->keep_failed = true;
  s->read_failed = true;
  s->at_stop = true;
}

// True for a byte that every converter writes as it stands (0x00..0x80,
// 0xA0): it is no lead byte of either code and no half-width katakana. A
// screen that shows characters shows 0x80 and 0xA0 as the code the run
// writes tells, which is not known yet: there only ASCII goes out.
bool same_in_every_converter(unsigned char b, bool ascii_only) {
  return ascii_only ? b < 0x80 : b <= 0x80 || b == 0xA0;
}

// Keeps the delivered bytes [p, end) of an input that keeps what it reads:
// in memory while they fit, in the temporary file from then on. Before
// the first byte that a converter reads differently, the bytes go to the
// direct output instead. False when keeping failed: none of these bytes
// is delivered then.
bool keep_bytes(TextStream* s, const unsigned char* p,
                const unsigned char* end) {
  if (s->keep_failed) return false;
  if (s->direct != nullptr) {
    const bool ascii_only = screen_shows_characters(s->direct);
    const unsigned char* first = p;
    while (first < end && same_in_every_converter(*first, ascii_only)) ++first;
    write_copied(s->direct, p, static_cast<std::size_t>(first - p));
    s->direct_taken += static_cast<unsigned long long>(first - p);
    if (s->direct->write_failed) {
      // Nothing more can be written: the input need not be read further
      // (the run reports the failed write).
      s->at_stop = true;
      return true;
    }
    if (first == end) return true;
    s->direct = nullptr;  // from here on, everything is kept
    p = first;
  }
  const std::size_t n = static_cast<std::size_t>(end - p);
  if (n == 0) return true;
  if (s->spill == NO_HANDLE) {
    if (s->kept == nullptr) {
      s->kept = static_cast<unsigned char*>(std::malloc(KEPT_IN_MEMORY));
    }
    if (s->kept != nullptr && s->kept_size + n <= KEPT_IN_MEMORY) {
      std::memcpy(s->kept + s->kept_size, p, n);
      s->kept_size += n;
      return true;
    }
    s->spill = platform_open_temporary();
    if (s->spill == NO_HANDLE) {
      fail_keeping(s);
      return false;
    }
  }
  std::size_t done = 0;
  const int status = write_handle(s->spill, p, n, nullptr, 0, &done);
  if (status == WRITE_INTERRUPTED) end_on_interrupt();
  if (status != WRITE_DONE) {
    fail_keeping(s);
    return false;
  }
  s->spill_size += n;
  return true;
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
    // Only the bytes counted as kept: a write that failed may have left
    // part of its bytes behind them.
    std::size_t want = s->buf_size;
    if (s->spill_size - s->spill_pos < want) {
      want = static_cast<std::size_t>(s->spill_size - s->spill_pos);
    }
    const long n = want > 0 ? read_raw(s, s->spill, s->buf, want) : 0;
    if (n > 0) {
      s->spill_pos += static_cast<unsigned long long>(n);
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

bool can_seek(const TextStream* s) {
  if (s->kind == STREAM_MEMORY) return !s->mem_no_seek;
  return platform_is_regular_file(s->handle);
}

}  // namespace

int refill_and_read(TextStream* s) {
  if (s->replay != REPLAY_NONE && refill_from_kept(s)) return *s->next++;
  while (!s->at_stop) {
    const long n = read_input(s, s->buf, s->buf_size);
    if (n <= 0) {
      if (n < 0) s->read_failed = true;
      s->at_stop = true;
      break;
    }
    int stopped = 0;
    s->next = s->buf;
    s->limit = s->buf + (s->as_stored ? static_cast<std::size_t>(n)
                                      : zanver_apply_reading_rules(
                                            s->buf, static_cast<std::size_t>(n),
                                            &stopped, wide_code_flag()));
    if (stopped != 0) s->at_stop = true;
    if (s->keeping && !keep_bytes(s, s->buf, s->limit)) {
      s->limit = s->buf;  // keeping failed: the input ends before them
    }
    if (s->kind != STREAM_MEMORY) run_step(STEP_READ);
    if (s->next < s->limit) return *s->next++;
  }
  s->next = s->limit;
  return END_OF_INPUT;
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

void keep_input_for_rewind(TextStream* s, TextStream* direct) {
  if (can_seek(s)) return;
  s->keeping = true;
  s->direct = direct;
}

const unsigned char* peek_stored_start(TextStream* s, std::size_t* size) {
  std::size_t n = 0;
  while (n < INPUT_BLOCK && n < s->buf_size) {
    const long got = read_raw(s, s->handle, s->buf + n, s->buf_size - n);
    if (s->kind != STREAM_MEMORY) run_step(STEP_READ);
    if (got <= 0) {
      if (got < 0) s->read_failed = true;
      s->stored_ended = true;
      break;
    }
    n += static_cast<std::size_t>(got);
  }
  s->next = s->buf;
  s->limit = s->buf;
  s->stored_pos = 0;
  s->stored_held = n;
  *size = n;
  return s->buf;
}

void read_as_stored(TextStream* s) { s->as_stored = true; }

void rewind_input(TextStream* s) {
  if (s->keeping) {
    // Deliver again what was read, then go on from the file.
    s->keeping = false;
    s->direct = nullptr;
    s->source_stopped = s->at_stop || s->keep_failed;
    s->kept_pos = 0;
    s->spill_pos = 0;
    s->replay = REPLAY_MEMORY;
    if (s->spill != NO_HANDLE && !platform_seek(s->spill, 0)) {
      s->read_failed = true;
      s->source_stopped = true;
      drop_kept(s);
      s->replay = REPLAY_NONE;
    }
  } else if (s->kind == STREAM_MEMORY && !s->mem_no_seek) {
    s->mem_pos = 0;
  } else if (s->kind == STREAM_MEMORY || !platform_seek(s->handle, 0)) {
    s->read_failed = true;
  }
  if (!s->keeping && s->replay == REPLAY_NONE) {
    // Read from the start again: what peek_stored_start read is there.
    s->stored_held = 0;
    s->stored_ended = false;
  }
  s->next = s->buf;
  s->limit = s->buf;
  s->at_stop = s->replay == REPLAY_NONE && s->source_stopped;
}
