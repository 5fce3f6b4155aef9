#include "io/parallel_convert.h"

#include <atomic>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>

#include "convert/text_rules.h"
#include "convert/zanver_internal.h"
#include "io/platform.h"
#include "io/stream_parts.h"

namespace {

static_assert(PARALLEL_CHUNK % PARALLEL_LOOKAHEAD == 0,
              "a chunk is read in whole pieces");

// Threads that convert; the run's own thread writes. The writes, one
// after the other, are the limit from about three on (a fourth made the
// runs no faster, and the memory grows with each).
constexpr int MAX_WORKERS = 3;
// Fewer whole chunks than this and the threads are not worth starting.
constexpr long MIN_CHUNKS = 8;
// Output buffers per thread: one is converted into while the other waits
// to be written.
constexpr int SLOTS = 2;
// Room for a chunk's output: a quarter more than its input at most.
// Text grows by its LFs' CRs (a few percent) and, from SJIS to BIG5, by
// its half-width katakana; a chunk whose output does not fit (an LF every
// few bytes, say) is left to the run, which goes on from there on its own
// thread. So the memory stays the same whatever the text.
constexpr std::size_t CHUNK_OUTPUT_ROOM =
    (PARALLEL_CHUNK + PARALLEL_LOOKAHEAD) / 4 * 5;
// Writes are whole pages (whole blocks too), so that they start where a
// page does; the rest, fewer bytes than this, is held in the stream.
constexpr std::size_t GIVE_UNIT = 4 * OUTPUT_BLOCK;
static_assert(GIVE_UNIT <= DISK_OUTPUT_CAPACITY + OUTPUT_SLACK,
              "the stream holds what is not written");
// Checks before a thread that waits sleeps. Waking a sleeping thread takes
// longer than a chunk takes to write (on a virtual machine most of all), so
// the writing thread, which the others keep waiting for the least, checks
// for the next chunk for up to about a millisecond; a converting thread,
// which has a chunk's time to spare, for much less.
constexpr int WRITER_SPINS = 40000;
constexpr int WORKER_SPINS = 2000;

enum ChunkResult {
  CHUNK_DONE = 0,     // converted up to the LF after its end
  CHUNK_STOPPED = 1,  // converted up to a 0x1A: the input ends there
  CHUNK_LEFT = 2      // not converted: no LF to cut at, a short or failed read
};

enum SlotState {
  SLOT_FREE = 0,  // may be converted into
  SLOT_READY = 1  // holds a chunk's output, not written yet
};

ParallelStepHook g_step_hook = nullptr;

struct Slot {
  std::atomic<int> state{SLOT_FREE};
  int result = CHUNK_LEFT;
  std::size_t size = 0;
  std::uint64_t end_offset = 0;
  unsigned char* output = nullptr;  // CHUNK_OUTPUT_ROOM bytes
};

struct Phase;

struct Worker {
  Phase* phase = nullptr;
  int index = 0;
  PlatformWaker* waker = nullptr;
  PlatformThread* thread = nullptr;
  unsigned char* piece = nullptr;  // PARALLEL_LOOKAHEAD bytes
  Slot slot[SLOTS];
  zanver_converter conv;
};

// Chunk k is worker k % workers's, converted into its slot
// (k / workers) % SLOTS; the run's thread writes the chunks in order.
struct Phase {
  PlatformHandle input = NO_HANDLE;
  std::uint64_t base = 0;     // where chunk 0 starts
  long chunks = 0;            // the whole chunks the input holds
  TextStream* out = nullptr;  // holds what is given and not written yet
  PlatformWaker* writer_waker = nullptr;  // the run's thread waits on it
  int workers = 0;
  Worker* worker[MAX_WORKERS] = {};
  std::atomic<bool> go{false};     // workers is final: they begin
  std::atomic<bool> ended{false};  // nothing more is converted or written
  // The first chunk known to be left to the run: none after it is
  // converted.
  std::atomic<long> left_at{LONG_MAX};
  // The run's thread's alone until the workers have stopped.
  unsigned long long given = 0;  // output given so far: written and held
  std::uint64_t resume = 0;  // the input goes on from here
  bool stopped = false;      // a 0x1A ended the input
  bool write_failed = false;
};

Slot* slot_of(const Phase* ph, long k) {
  return &ph->worker[k % ph->workers]->slot[(k / ph->workers) % SLOTS];
}

void step(int s, const Phase* ph) {
  if (g_step_hook != nullptr) g_step_hook(s, ph->given);
}

// Applies the reading rules to the raw bytes [p, end) and converts what
// they keep after the *size bytes already in output. False when the
// output does not fit.
bool convert_piece(zanver_converter* c, unsigned char* p, unsigned char* end,
                   unsigned char* output, std::size_t* size, bool* stopped) {
  unsigned char* kept =
      zanver::apply_reading_rules(p, end, stopped, c->settings.wide);
  const unsigned char* in = p;
  std::size_t in_left = static_cast<std::size_t>(kept - p);
  unsigned char* o = output + *size;
  std::size_t room = CHUNK_OUTPUT_ROOM - *size;
  // The converter may stop short of a full buffer (it keeps room for a
  // whole run): it is called again while it takes anything.
  for (;;) {
    const std::size_t before = in_left;
    const int r = zanver_convert(c, &in, &in_left, &o, &room);
    if (r == ZANVER_OK && in_left == 0) break;
    if (r != ZANVER_OUTPUT_FULL || in_left == before) return false;
  }
  *size = static_cast<std::size_t>(o - output);
  return true;
}

unsigned char* first_lf(unsigned char* p, unsigned char* end) {
  return static_cast<unsigned char*>(
      std::memchr(p, 10, static_cast<std::size_t>(end - p)));
}

// Converts chunk k into the slot: from just after the first LF of its
// first piece (chunk 0: from its start) to the first LF of the piece after
// it.
int convert_chunk(Worker* w, long k, Slot* slot) {
  const Phase* ph = w->phase;
  zanver_reset(&w->conv);
  slot->size = 0;
  std::uint64_t pos =
      ph->base + static_cast<std::uint64_t>(k) * PARALLEL_CHUNK;
  const std::uint64_t nominal_end = pos + PARALLEL_CHUNK;
  for (bool first = true;; first = false, pos += PARALLEL_LOOKAHEAD) {
    const long got =
        platform_read_at(ph->input, w->piece, PARALLEL_LOOKAHEAD, pos);
    // Shorter than the file was when the phase began, or failed: the run
    // reads it again itself and meets whatever happened.
    if (got != static_cast<long>(PARALLEL_LOOKAHEAD)) return CHUNK_LEFT;
    unsigned char* p = w->piece;
    unsigned char* end = p + got;
    if (first && k > 0) {
      // The chunk before ends with this LF.
      unsigned char* lf = first_lf(p, end);
      if (lf == nullptr) return CHUNK_LEFT;
      p = lf + 1;
    }
    const bool last = pos >= nominal_end;
    if (last) {
      unsigned char* lf = first_lf(p, end);
      if (lf == nullptr) return CHUNK_LEFT;
      end = lf + 1;
    }
    bool stopped = false;
    if (!convert_piece(&w->conv, p, end, slot->output, &slot->size,
                       &stopped)) {
      return CHUNK_LEFT;
    }
    if (stopped) {
      // The input ends here: what the converter holds (a lead byte, a
      // katakana that a mark might have followed) is written as at any
      // end.
      unsigned char* o = slot->output + slot->size;
      std::size_t room = CHUNK_OUTPUT_ROOM - slot->size;
      if (zanver_flush(&w->conv, &o, &room) != ZANVER_OK) return CHUNK_LEFT;
      slot->size = static_cast<std::size_t>(o - slot->output);
      return CHUNK_STOPPED;
    }
    if (last) {
      slot->end_offset = pos + static_cast<std::uint64_t>(end - w->piece);
      break;
    }
  }
  // After an LF a converter holds nothing; if it did, this would not be
  // the output of one converter running through.
  const zanver_converter& c = w->conv;
  if (c.held_size != 0 || c.pending_pos != c.pending_size) return CHUNK_LEFT;
  return CHUNK_DONE;
}

// Passes the output [data, data + size) on after what the stream holds, in
// whole pages, keeping at least the last byte held (a buffer of one block
// passes a full block on only when the next byte comes). False when a
// write fails.
bool give(Phase* ph, const unsigned char* data, std::size_t size) {
  TextStream* out = ph->out;
  ph->given += size;
  const std::size_t held = held_bytes(out);
  const std::size_t total = held + size;
  const std::size_t n = total == 0 ? 0 : (total - 1) / GIVE_UNIT * GIVE_UNIT;
  // The first n bytes: what is held first, then the new ones. The rest,
  // at most GIVE_UNIT bytes, stays held.
  const std::size_t from_held = n < held ? n : held;
  if (n > 0 && !platform_write_two(out->handle, out->buf, from_held, data,
                                   n - from_held)) {
    return false;
  }
  std::memmove(out->buf, out->buf + from_held, held - from_held);
  unsigned char* fill = out->buf + (held - from_held);
  std::memcpy(fill, data + (n - from_held), size - (n - from_held));
  out->fill = fill + (size - (n - from_held));
  return true;
}

void end_phase(Phase* ph) {
  ph->ended.store(true);
  for (int i = 0; i < ph->workers; ++i) platform_wake(ph->worker[i]->waker);
}

// Writes chunk k, ready in its slot; false where the phase can't go on.
bool write_chunk(Phase* ph, long k, Slot* slot) {
  // An interrupt waits for the phase to stop; what is given so far stays.
  if (slot->result == CHUNK_LEFT || interrupt_waiting()) return false;
  if (!give(ph, slot->output, slot->size)) {
    ph->write_failed = true;
    return false;
  }
  if (slot->result == CHUNK_STOPPED) {
    ph->stopped = true;
    return false;
  }
  ph->resume = slot->end_offset;
  slot->state.store(SLOT_FREE);
  platform_wake(ph->worker[k % ph->workers]->waker);
  return true;
}

struct SlotWait {
  const Phase* phase;
  const Slot* slot;
  int state;  // what is waited for
};

bool slot_in_state(const void* arg) {
  const SlotWait* t = static_cast<const SlotWait*>(arg);
  return t->phase->ended.load() || t->slot->state.load() == t->state;
}

void wait_for_slot(PlatformWaker* waker, const SlotWait* wait, int spins) {
  for (int i = 0; i < spins && !slot_in_state(wait); ++i) {
    platform_spin_pause();
  }
  platform_wait(waker, slot_in_state, wait);
}

// The run's thread: writes the chunks as they become ready, in order.
void write_chunks(Phase* ph) {
  for (long k = 0; k < ph->chunks; ++k) {
    Slot* slot = slot_of(ph, k);
    const SlotWait wait = {ph, slot, SLOT_READY};
    wait_for_slot(ph->writer_waker, &wait, WRITER_SPINS);
    if (!write_chunk(ph, k, slot)) return;
    step(PARALLEL_STEP_WRITTEN, ph);
  }
}

bool may_begin(const void* arg) {
  return static_cast<const Phase*>(arg)->go.load();
}

// A converting thread: converts its chunks, each once its slot is written,
// until there are none left or the phase has ended.
void work(Worker* w) {
  Phase* ph = w->phase;
  for (long k = w->index; k < ph->chunks; k += ph->workers) {
    Slot* slot = slot_of(ph, k);
    const SlotWait wait = {ph, slot, SLOT_FREE};
    wait_for_slot(w->waker, &wait, WORKER_SPINS);
    if (ph->ended.load() || k > ph->left_at.load()) return;
    slot->result = convert_chunk(w, k, slot);
    if (slot->result == CHUNK_LEFT) {
      long left = ph->left_at.load();
      while (k < left && !ph->left_at.compare_exchange_weak(left, k)) {
      }
    }
    slot->state.store(SLOT_READY);
    platform_wake(ph->writer_waker);
  }
}

void helper_main(void* arg) {
  Worker* w = static_cast<Worker*>(arg);
  platform_wait(w->waker, may_begin, w->phase);
  work(w);
}

void free_worker(Worker* w) {
  if (w == nullptr) return;
  if (w->waker != nullptr) platform_free_waker(w->waker);
  std::free(w->piece);
  for (Slot& s : w->slot) std::free(s.output);
  delete w;
}

Worker* new_worker(Phase* ph, const zanver_converter* proto, int index) {
  Worker* w = new (std::nothrow) Worker;
  if (w == nullptr) return nullptr;
  w->phase = ph;
  w->index = index;
  w->conv = *proto;
  w->waker = platform_new_waker();
  w->piece = static_cast<unsigned char*>(std::malloc(PARALLEL_LOOKAHEAD));
  bool ok = w->waker != nullptr && w->piece != nullptr;
  for (Slot& s : w->slot) {
    s.output = static_cast<unsigned char*>(std::malloc(CHUNK_OUTPUT_ROOM));
    ok = ok && s.output != nullptr;
  }
  if (!ok) {
    free_worker(w);
    return nullptr;
  }
  return w;
}

bool may_go_parallel(const zanver_converter* c, const TextStream* in,
                     const TextStream* out) {
  return c->unit_fn == nullptr && c->held_size == 0 &&
         c->pending_pos == c->pending_size && in->kind == STREAM_FILE &&
         in->replay == REPLAY_NONE && !in->keeping && in->next == in->limit &&
         !in->at_stop && !in->read_failed && out->kind == STREAM_FILE &&
         on_disk(out) && out->buf_size >= GIVE_UNIT && out->writer == nullptr &&
         !out->write_failed;
}

}  // namespace

void set_parallel_step_hook(ParallelStepHook hook) { g_step_hook = hook; }

void convert_in_parallel(const zanver_converter* c, TextStream* in,
                         TextStream* out) {
  if (!may_go_parallel(c, in, out)) return;
  int workers = platform_processors() - 1;
  if (workers > MAX_WORKERS) workers = MAX_WORKERS;
  if (workers < 1) return;
  std::uint64_t base = 0;
  std::uint64_t size = 0;
  if (!platform_position(in->handle, &base) ||
      !platform_file_size(in->handle, &size) ||
      size < base + PARALLEL_LOOKAHEAD) {
    return;
  }
  // Chunk k is whole when the piece after it is there too.
  const long chunks =
      static_cast<long>((size - base - PARALLEL_LOOKAHEAD) / PARALLEL_CHUNK);
  if (chunks < MIN_CHUNKS) return;

  Phase ph;
  ph.input = in->handle;
  ph.base = base;
  ph.chunks = chunks;
  ph.out = out;
  ph.resume = base;
  ph.given = held_bytes(out);
  ph.writer_waker = platform_new_waker();
  if (ph.writer_waker == nullptr) return;
  // The interrupt's handler waits until the phase has stopped and the
  // stream holds only what is not written.
  claim_disk_writer(out);
  for (int i = 0; i < workers; ++i) {
    Worker* w = new_worker(&ph, c, i);
    if (w == nullptr) break;
    w->thread = platform_start_thread(helper_main, w);
    if (w->thread == nullptr) {
      free_worker(w);
      break;
    }
    ph.worker[i] = w;
    ph.workers = i + 1;
  }
  ph.go.store(true);
  for (int i = 0; i < ph.workers; ++i) platform_wake(ph.worker[i]->waker);
  step(PARALLEL_STEP_STARTED, &ph);
  if (ph.workers > 0) write_chunks(&ph);
  end_phase(&ph);
  for (int i = 0; i < ph.workers; ++i) {
    platform_join_thread(ph.worker[i]->thread);
    free_worker(ph.worker[i]);
  }
  platform_free_waker(ph.writer_waker);
  step(PARALLEL_STEP_ENDED, &ph);

  if (ph.stopped) {
    in->at_stop = true;
  } else if (!platform_seek(in->handle, ph.resume)) {
    in->read_failed = true;
    in->at_stop = true;
  }
  if (ph.write_failed) out->write_failed = true;
  release_disk_writer(out);
  if (ph.write_failed) after_write_failure(out);
}
