#include "io/pipeline.h"

#ifdef _WIN32

// The Windows build converts on the run's thread alone (its toolchain's
// standard library may have no threads).
void convert_on_threads(zanver_converter*, const ConvertJob&, TextStream*,
                        TextStream*) {}
void set_converter_threads(int, int) {}

#else

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "io/platform.h"
#include "zanver_private.h"

namespace {

// Chunks in flight, at most: two for each converting thread, so that
// each has one to convert while the reader fills the next and the run's
// thread writes the oldest. Fewer threads, fewer slots (less memory).
constexpr int SLOTS = 2 * MAX_CONVERTERS;
constexpr std::size_t CHUNK_OUTPUT = ZANVER_MAX_OUTPUT(CHUNK_BYTES);
// A wait first checks for this long, then blocks (waking a thread that
// sleeps takes longer than a chunk takes to convert).
constexpr auto SPIN_FOR = std::chrono::microseconds(50);
// A blocked wait of the run's thread looks at the interrupt this often.
constexpr auto INTERRUPT_LOOK = std::chrono::milliseconds(10);
constexpr std::size_t NOT_CONVERTED = static_cast<std::size_t>(-1);

int g_forced_threads = -1;  // -1: as the machine tells
int g_min_chunks = 2;

// Who owns a slot: the reader while FREE (it fills it), the converting
// thread that took it while TAKEN, the run's thread while DONE or UNCUT
// (it writes or converts it); FILLED is on its way to a converting thread.
enum SlotState {
  SLOT_FREE = 0,    // the reader may fill it
  SLOT_FILLED = 1,  // input ready for a converting thread
  SLOT_TAKEN = 2,   // a converting thread converts it
  SLOT_DONE = 3,    // output ready to be written by the run's thread
  SLOT_UNCUT = 4    // no LF to cut at: for the run's thread to convert
};

struct Slot {
  std::atomic<int> state{SLOT_FREE};
  long seq = 0;        // the chunk it holds: chunk k is in slot k % slots
  bool last = false;   // the file ends in it
  bool ended = false;  // a 0x1A ends the input in it (cut off before it)
  bool ruled = false;  // the reading rules are applied to in
  std::size_t in_size = 0;
  std::size_t out_size = 0;
  unsigned char* in = nullptr;   // CHUNK_BYTES
  unsigned char* out = nullptr;  // CHUNK_OUTPUT
};

// What the reader has read: chunks [0, filled) are filled, the bytes after
// the last cut wait at carry.
struct Reading {
  long filled = 0;
  const unsigned char* carry = nullptr;
  std::size_t carried = 0;
  bool ended = false;  // nothing more to read into chunks
  bool uncut = false;  // the last chunk filled has no LF to cut at
};

struct Threads {
  const ConvertJob* job = nullptr;
  TextStream* in = nullptr;  // the reader's while it runs
  Reading reading;           // the reader's while it runs
  Slot slot[SLOTS];
  int slots = SLOTS;  // in use: 2 per converting thread
  std::mutex lock;
  std::condition_variable work;   // converting threads wait here
  std::condition_variable done;   // the run's thread waits here
  std::condition_variable space;  // the reader waits here
  // The chunks the reader filled in all, once it has ended; -1 before.
  std::atomic<long> filled_in_all{-1};
  PlatformThread* reader = nullptr;
  // Changed under lock; read by the converting threads' spins too.
  std::atomic<long> next_to_convert{0};
  std::atomic<bool> stopping{false};
  PlatformThread* thread[MAX_CONVERTERS] = {};
  int threads = 0;
};

// Checks pred() for SPIN_FOR at most; true once it holds.
template <class Pred>
bool spin_until(Pred pred) {
  const auto until = std::chrono::steady_clock::now() + SPIN_FOR;
  for (int i = 0;; ++i) {
    if (pred()) return true;
    if ((i & 63) == 63 && std::chrono::steady_clock::now() >= until) {
      return false;
    }
  }
}

// Applies the reading rules to the chunk's input, once.
void apply_rules(Slot* s, unsigned flags) {
  if (s->ruled) return;
  int ended = 0;
  s->in_size = zanver_apply_reading_rules(s->in, s->in_size, &ended,
                                          flags & ZANVER_NO_WIDE);
  s->ended = ended != 0;
  s->ruled = true;
}

// Converts the chunk with a converter started afresh; the converter is
// flushed where the input ends.
bool convert_chunk(zanver_converter* conv, unsigned flags, Slot* s) {
  apply_rules(s, flags);
  zanver_reset(conv);
  const unsigned char* p = s->in;
  std::size_t left = s->in_size;
  unsigned char* o = s->out;
  std::size_t room = CHUNK_OUTPUT;
  // There is room for all of it; a converter may still stop short,
  // keeping room for a whole run, so it is called while it takes bytes.
  while (left > 0) {
    const std::size_t before = left;
    const int r = zanver_convert(conv, &p, &left, &o, &room);
    if (r != ZANVER_OK && (r != ZANVER_OUTPUT_FULL || left == before)) {
      return false;
    }
  }
  if ((s->last || s->ended) && zanver_flush(conv, &o, &room) != ZANVER_OK) {
    return false;
  }
  s->out_size = static_cast<std::size_t>(o - s->out);
  return true;
}

void converting_thread(void* arg) {
  Threads* t = static_cast<Threads*>(arg);
  zanver_converter* conv = zanver_open(t->job->direction, t->job->flags);
  const auto ready = [t] {
    const long k = t->next_to_convert.load();
    const Slot& s = t->slot[k % t->slots];
    return t->stopping.load() || (s.state.load() == SLOT_FILLED && s.seq == k);
  };
  std::unique_lock<std::mutex> held(t->lock);
  for (;;) {
    if (!ready()) {
      held.unlock();
      spin_until(ready);
      held.lock();
      t->work.wait(held, ready);
    }
    if (t->stopping.load()) break;
    const long k = t->next_to_convert.load();
    Slot* s = &t->slot[k % t->slots];
    t->next_to_convert.store(k + 1);
    s->state.store(SLOT_TAKEN);
    held.unlock();
    // A converter that could not be opened leaves the chunk to the run's
    // thread.
    if (conv == nullptr || !convert_chunk(conv, t->job->flags, s)) {
      s->out_size = NOT_CONVERTED;
    }
    held.lock();
    s->state.store(SLOT_DONE);
    t->done.notify_one();
  }
  held.unlock();
  zanver_close(conv);
}

// Converts the chunk with c into out on the run's thread; ends in at the
// chunk's 0x1A (in null: the reader has).
void convert_here(zanver_converter* c, unsigned flags, Slot* s, TextStream* in,
                  TextStream* out) {
  apply_rules(s, flags);
  const unsigned char* p = s->in;
  std::size_t n = s->in_size;
  while (n > 0) {
    std::size_t room = output_room(out);
    unsigned char* o = out->fill;
    zanver_convert(c, &p, &n, &o, &room);
    advance_fill(out, o);
  }
  if (s->ended && in != nullptr) stop_input(in);
}

// Fills the next slot (free) with the carried bytes and the next bytes of
// in, up to a 0x1A (which ends the input there), and cuts it after its
// last LF; false when there was nothing. on_run_thread: the reads are
// steps of the run's thread.
bool fill_next(Threads* t, Reading* r, TextStream* in, bool on_run_thread) {
  Slot* s = &t->slot[r->filled % t->slots];
  std::size_t n = r->carried;
  if (n > 0) std::memmove(s->in, r->carry, n);
  r->carry = nullptr;
  r->carried = 0;
  s->ended = false;
  while (n < CHUNK_BYTES) {
    const long got = read_unruled(in, s->in + n, CHUNK_BYTES - n);
    if (on_run_thread) run_step(STEP_READ);
    if (got <= 0) break;
    const void* eof = std::memchr(s->in + n, 26, static_cast<std::size_t>(got));
    if (eof != nullptr) {
      n = static_cast<std::size_t>(static_cast<const unsigned char*>(eof) -
                                   s->in);
      s->ended = true;
      stop_input(in);
      break;
    }
    n += static_cast<std::size_t>(got);
  }
  s->in_size = n;
  s->last = n < CHUNK_BYTES || s->ended;
  s->ruled = false;
  s->out_size = 0;
  if (n == 0 && !s->ended) {
    r->ended = true;
    return false;
  }
  s->seq = r->filled;
  ++r->filled;
  if (s->last) {
    r->ended = true;
    return true;
  }
  const void* lf = nullptr;
  for (std::size_t i = n; i > 0 && lf == nullptr; --i) {
    if (s->in[i - 1] == 10) lf = s->in + i;
  }
  if (lf == nullptr) {
    // No LF to cut at: this chunk and the rest are the run's thread's.
    r->ended = true;
    r->uncut = true;
    return true;
  }
  // The bytes after the cut open the next chunk; they stay where they
  // are meanwhile (a converting thread reads only those before the cut).
  const unsigned char* cut = static_cast<const unsigned char*>(lf);
  r->carried = static_cast<std::size_t>(s->in + n - cut);
  r->carry = cut;
  s->in_size = n - r->carried;
  return true;
}

void set_state(Threads* t, Slot* s, int state, std::condition_variable* cv) {
  {
    std::lock_guard<std::mutex> held(t->lock);
    s->state.store(state);
  }
  cv->notify_one();  // one thread takes it: the others sleep on
}

// The reader's thread: fills each slot once it is free, in order, and
// hands it to the converting threads, up to the end of the input or a
// chunk that can't be cut (handed to the run's thread).
void reader_thread(void* arg) {
  Threads* t = static_cast<Threads*>(arg);
  Reading* r = &t->reading;
  while (!r->ended) {
    Slot* next = &t->slot[r->filled % t->slots];
    const auto free_now = [t, next] {
      return t->stopping.load() || next->state.load() == SLOT_FREE;
    };
    if (!spin_until(free_now)) {
      std::unique_lock<std::mutex> held(t->lock);
      t->space.wait(held, free_now);
    }
    if (t->stopping.load()) break;
    if (!fill_next(t, r, t->in, false)) break;
    if (r->uncut) {
      set_state(t, next, SLOT_UNCUT, &t->done);
    } else {
      set_state(t, next, SLOT_FILLED, &t->work);
    }
  }
  std::lock_guard<std::mutex> held(t->lock);
  t->filled_in_all.store(r->filled);
  t->done.notify_all();
}

// Waits until chunk k is ready for the run's thread or the reader has
// ended before it; meets the interrupt meanwhile.
void wait_for_chunk(Threads* t, long k) {
  const Slot* w = &t->slot[k % t->slots];
  const auto ready = [t, w, k] {
    const int state = w->state.load();
    return ((state == SLOT_DONE || state == SLOT_UNCUT) && w->seq == k) ||
           t->filled_in_all.load() == k;
  };
  if (ready()) return;
  if (!spin_until(ready)) {
    std::unique_lock<std::mutex> held(t->lock);
    while (!ready()) {
      t->done.wait_for(held, INTERRUPT_LOOK);
      if (interrupt_pending()) {
        held.unlock();
        end_on_interrupt();
      }
    }
  }
  run_step(STEP_WAITED);
}

// The run's thread while the others run: writes the converted chunks in
// order and frees their slots for the reader. Returns the chunk that can't
// be cut, if there is one, for the run's thread to convert.
Slot* write_chunks(Threads* t, zanver_converter* c, TextStream* out) {
  for (long k = 0;; ++k) {
    wait_for_chunk(t, k);
    Slot* s = &t->slot[k % t->slots];
    const int state = s->state.load();
    if (s->seq != k || (state != SLOT_DONE && state != SLOT_UNCUT)) {
      return nullptr;  // the input has ended before chunk k
    }
    if (state == SLOT_UNCUT) return s;
    if (s->out_size == NOT_CONVERTED) {
      // (The reader, still running, has ended the input at a 0x1A.)
      convert_here(c, t->job->flags, s, nullptr, out);
    } else {
      write_through(out, s->out, s->out_size);
    }
    run_step(STEP_CHUNK_OUT);
    if (s->last) return nullptr;
    set_state(t, s, SLOT_FREE, &t->space);
  }
}

int threads_to_use(const TextStream* in) {
  if (g_forced_threads >= 0) return g_forced_threads;
  // From a pipe the reads come 64 KiB at a time whatever is asked, and
  // handing such pieces on cost more than it saved (bench/README.md).
  if (!input_on_disk(in)) return 0;
  // The reader and the run's thread, which writes, take little; each free
  // processor but one converts.
  int n = platform_free_processors() - 1;
  if (n > MAX_CONVERTERS) n = MAX_CONVERTERS;
  return n;
}

void free_slots(Threads* t) {
  for (Slot& s : t->slot) {
    std::free(s.in);
    std::free(s.out);
  }
}

void stop_threads(Threads* t) {
  {
    std::lock_guard<std::mutex> held(t->lock);
    t->stopping.store(true);
  }
  t->work.notify_all();
  t->space.notify_all();
  for (int i = 0; i < t->threads; ++i) platform_join_thread(t->thread[i]);
  if (t->reader != nullptr) platform_join_thread(t->reader);
  run_step(STEP_THREADS_END);
}

}  // namespace

void set_converter_threads(int threads, int min_chunks) {
  g_forced_threads = threads < 0 ? -1 : threads;
  if (g_forced_threads > MAX_CONVERTERS) g_forced_threads = MAX_CONVERTERS;
  g_min_chunks = min_chunks > 0 ? min_chunks : 2;
}

void convert_on_threads(zanver_converter* c, const ConvertJob& job,
                        TextStream* in, TextStream* out) {
  if (!job.may_use_threads || out->kind == STREAM_CONSOLE) return;
  const int threads = threads_to_use(in);
  if (threads < 1) return;
  Threads t;
  t.job = &job;
  t.in = in;
  t.slots = 2 * threads;
  for (int i = 0; i < t.slots; ++i) {
    Slot& s = t.slot[i];
    s.in = static_cast<unsigned char*>(std::malloc(CHUNK_BYTES));
    s.out = static_cast<unsigned char*>(std::malloc(CHUNK_OUTPUT));
    if (s.in == nullptr || s.out == nullptr) {
      free_slots(&t);
      return;
    }
  }
  // The first chunks are read before any thread starts: an input that
  // ends in them is converted on the run's thread.
  Reading& r = t.reading;
  const int first = g_min_chunks < t.slots ? g_min_chunks : t.slots;
  while (r.filled < first && !r.ended) fill_next(&t, &r, in, true);
  if (!r.ended) {
    for (int i = 0; i < threads; ++i) {
      t.thread[i] = platform_start_thread(converting_thread, &t);
      if (t.thread[i] == nullptr) break;
      t.threads = i + 1;
    }
  }
  if (t.threads > 0) {
    for (long k = 0; k < r.filled; ++k) {
      set_state(&t, &t.slot[k % t.slots], SLOT_FILLED, &t.work);
      run_step(STEP_HANDED);
    }
    t.reader = platform_start_thread(reader_thread, &t);
  }
  if (t.reader == nullptr) {
    // All on the run's thread, in order, then whatever was carried. (A
    // chunk handed over meanwhile is converted again here: the converting
    // threads are stopped first.)
    stop_threads(&t);
    for (long k = 0; k < r.filled; ++k) {
      Slot* s = &t.slot[k % t.slots];
      s->state.store(SLOT_FREE);
      convert_here(c, job.flags, s, in, out);
      if (s->ended) break;
    }
    if (r.carried > 0) {
      Slot* s = &t.slot[r.filled % t.slots];
      std::memmove(s->in, r.carry, r.carried);
      s->in_size = r.carried;
      s->ruled = false;
      s->ended = false;
      convert_here(c, job.flags, s, in, out);
    }
    free_slots(&t);
    return;
  }
  Slot* uncut = write_chunks(&t, c, out);
  stop_threads(&t);
  if (uncut != nullptr) convert_here(c, job.flags, uncut, in, out);
  free_slots(&t);
}

#endif
