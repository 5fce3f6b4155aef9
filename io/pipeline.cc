// Converting on several threads (io/DESIGN.md). POSIX only: the Windows
// build converts on the run's thread (io/pipeline_win32.cc).

#include "io/pipeline.h"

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
// A reader waiting for a pipe looks whether it is to stop this often.
constexpr int STOP_LOOK_MS = 10;

// Who owns a slot: the reader while FREE (it fills it), the converting
// threads while FILLED (the one that takes it, by next_to_convert, converts
// it), the run's thread while DONE or UNCUT (it writes or converts it).
enum SlotState {
  SLOT_FREE = 0,    // the reader may fill it
  SLOT_FILLED = 1,  // input ready for a converting thread
  SLOT_DONE = 2,    // output ready to be written by the run's thread
  SLOT_UNCUT = 3    // no LF to cut at: for the run's thread to convert
};

struct Slot {
  std::atomic<int> state{SLOT_FREE};
  std::atomic<long> seq{0};  // the chunk it holds: chunk k is in slot k % slots
  bool last = false;         // the file ends in it
  bool ended = false;        // a 0x1A ends the input in it (cut off before it)
  bool converted = false;    // out holds its conversion
  std::size_t in_size = 0;
  std::size_t out_size = 0;
  unsigned char* in = nullptr;   // CHUNK_BYTES
  unsigned char* out = nullptr;  // CHUNK_OUTPUT
};

// What the reader has read: chunks [0, filled) are filled, the bytes after
// the last cut wait in carry, a buffer of the reader's own.
struct Reading {
  long filled = 0;
  unsigned char* carry = nullptr;  // CHUNK_BYTES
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
  std::atomic<int> started{0};  // converting threads that have started
};

unsigned g_failing_converters = 0;  // test seam: set_converter_failures

// The one wait: checks ready() for SPIN_FOR at most, then blocks on cv
// until it holds. The run's thread (look_at_interrupt) wakes every
// INTERRUPT_LOOK and gives up once the interrupt is set: false then.
template <class Pred>
bool wait_until(Threads* t, std::condition_variable* cv, Pred ready,
                bool look_at_interrupt) {
  const auto until = std::chrono::steady_clock::now() + SPIN_FOR;
  for (int i = 0;; ++i) {
    if (ready()) return true;
    if ((i & 63) == 63 && std::chrono::steady_clock::now() >= until) break;
  }
  std::unique_lock<std::mutex> held(t->lock);
  while (!ready()) {
    if (!look_at_interrupt) {
      cv->wait(held);
    } else if (interrupt_pending()) {
      return false;
    } else {
      cv->wait_for(held, INTERRUPT_LOOK);
    }
  }
  return true;
}

// The only hand-off: the slot's next state, stored with the lock held, so
// that whatever the hander wrote to the slot is seen by the taker.
void set_state(Threads* t, Slot* s, int state, std::condition_variable* cv) {
  {
    std::lock_guard<std::mutex> held(t->lock);
    s->state.store(state);
  }
  cv->notify_one();  // one thread takes it: the others sleep on
}

// The one way to convert a chunk, whatever thread runs it: the reading
// rules applied to its input, then converted with c started afresh into
// out, flushed where the input ends. (Nothing c holds crosses the LF
// before the chunk; where the chunk does not end the input, what c holds
// at its end is converted on with the bytes that follow.)
void convert_chunk(zanver_converter* c, unsigned flags, Slot* s) {
  // (Applied again to a chunk a converter failed on, they change nothing.)
  int ended = 0;
  s->in_size = zanver_apply_reading_rules(s->in, s->in_size, &ended,
                                          flags & ZANVER_NO_WIDE);
  if (ended != 0) s->ended = true;
  zanver_reset(c);
  const unsigned char* p = s->in;
  std::size_t left = s->in_size;
  unsigned char* o = s->out;
  std::size_t room = CHUNK_OUTPUT;
  bool ok = true;
  // There is room for all of it; a converter may still stop short,
  // keeping room for a whole run, so it is called while it takes bytes.
  while (left > 0 && ok) {
    const std::size_t before = left;
    const int r = zanver_convert(c, &p, &left, &o, &room);
    ok = r == ZANVER_OK || (r == ZANVER_OUTPUT_FULL && left < before);
  }
  if (ok && (s->last || s->ended)) ok = zanver_flush(c, &o, &room) == ZANVER_OK;
  s->out_size = static_cast<std::size_t>(o - s->out);
  s->converted = ok;
}

void converting_thread(void* arg) {
  Threads* t = static_cast<Threads*>(arg);
  const int i = t->started.fetch_add(1);
  zanver_converter* conv = (g_failing_converters >> i & 1u) != 0
                               ? nullptr
                               : zanver_open(t->job->direction, t->job->flags);
  const auto ready = [t] {
    const long k = t->next_to_convert.load();
    const Slot& s = t->slot[k % t->slots];
    return t->stopping.load() || (s.state.load() == SLOT_FILLED && s.seq == k);
  };
  for (;;) {
    wait_until(t, &t->work, ready, false);
    Slot* s;
    {
      std::lock_guard<std::mutex> held(t->lock);
      if (t->stopping.load()) break;
      if (!ready()) continue;  // another thread took it
      const long k = t->next_to_convert.load();
      s = &t->slot[k % t->slots];
      t->next_to_convert.store(k + 1);
    }
    // A converter that could not be opened leaves the chunk to the run's
    // thread (converted stays false).
    s->converted = false;
    if (conv != nullptr) convert_chunk(conv, t->job->flags, s);
    set_state(t, s, SLOT_DONE, &t->done);
  }
  zanver_close(conv);
}

// Fills the next slot (free) with the carried bytes and the next bytes of
// in, up to a 0x1A (which ends the input there), and cuts it after its
// last LF, the rest carried; false when there was nothing. on_run_thread:
// the reads are steps of the run's thread.
bool fill_next(Threads* t, Reading* r, TextStream* in, bool on_run_thread) {
  Slot* s = &t->slot[r->filled % t->slots];
  std::size_t n = r->carried;
  if (n > 0) std::memcpy(s->in, r->carry, n);
  r->carried = 0;
  s->ended = false;
  while (n < CHUNK_BYTES) {
    // The reader of a pipe that has stopped giving bytes looks for the
    // stop now and then: the run's thread may be waiting to join it.
    while (!on_run_thread && !input_ready_within(in, STOP_LOOK_MS)) {
      if (t->stopping.load()) {
        r->ended = true;
        return false;
      }
    }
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
  s->converted = false;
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
  std::size_t cut = n;
  while (cut > 0 && s->in[cut - 1] != 10) --cut;
  if (cut == 0) {
    // No LF to cut at: this chunk and the rest are the run's thread's.
    r->ended = true;
    r->uncut = true;
    return true;
  }
  // The bytes after the cut open the next chunk.
  r->carried = n - cut;
  std::memcpy(r->carry, s->in + cut, r->carried);
  s->in_size = cut;
  return true;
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
    wait_until(t, &t->space, free_now, false);
    if (t->stopping.load()) break;
    if (!fill_next(t, r, t->in, false)) break;
    set_state(t, next, r->uncut ? SLOT_UNCUT : SLOT_FILLED,
              r->uncut ? &t->done : &t->work);
  }
  std::lock_guard<std::mutex> held(t->lock);
  t->filled_in_all.store(r->filled);
  t->done.notify_all();
}

// Converts the chunk on the run's thread with c and gives it to out;
// false once a write to out has failed.
bool convert_and_write(zanver_converter* c, const ConvertJob& job, Slot* s,
                       TextStream* out) {
  if (!s->converted) convert_chunk(c, job.flags, s);
  return write_through(out, s->out, s->out_size);
}

// The run's thread while the others run: writes the converted chunks in
// order and frees their slots for the reader, up to the end of the input
// or a chunk that can't be cut (converted here too); false on a failed
// write.
bool write_chunks(Threads* t, zanver_converter* c, TextStream* out) {
  for (long k = 0;; ++k) {
    Slot* s = &t->slot[k % t->slots];
    const auto ready = [t, s, k] {
      const int state = s->state.load();
      return ((state == SLOT_DONE || state == SLOT_UNCUT) && s->seq == k) ||
             t->filled_in_all.load() == k;
    };
    // The interrupt ends the run at once: a reader that waits for a pipe
    // might never come back to be joined (the process ends with it).
    if (!wait_until(t, &t->done, ready, true)) end_on_interrupt();
    run_step(STEP_WAITED);
    const int state = s->state.load();
    if (s->seq != k || (state != SLOT_DONE && state != SLOT_UNCUT)) {
      return true;  // the input has ended before chunk k
    }
    if (!convert_and_write(c, *t->job, s, out)) return false;
    run_step(STEP_CHUNK_OUT);
    if (s->last || state == SLOT_UNCUT) return true;
    set_state(t, s, SLOT_FREE, &t->space);
  }
}

void free_buffers(Threads* t) {
  for (Slot& s : t->slot) {
    std::free(s.in);
    std::free(s.out);
  }
  std::free(t->reading.carry);
}

// Stops and joins every thread; nothing they use is freed before.
void stop_threads(Threads* t) {
  {
    std::lock_guard<std::mutex> held(t->lock);
    t->stopping.store(true);
  }
  t->work.notify_all();
  t->space.notify_all();
  for (int i = 0; i < t->threads; ++i) platform_join_thread(t->thread[i]);
  if (t->reader != nullptr) platform_join_thread(t->reader);
  t->threads = 0;
  t->reader = nullptr;
}

bool make_buffers(Threads* t) {
  if ((g_failing_converters & CONVERTER_FAILS_RUN_THREAD) != 0) return false;
  t->reading.carry = static_cast<unsigned char*>(std::malloc(CHUNK_BYTES));
  bool made = t->reading.carry != nullptr;
  for (int i = 0; i < t->slots; ++i) {
    Slot& s = t->slot[i];
    s.in = static_cast<unsigned char*>(std::malloc(CHUNK_BYTES));
    s.out = static_cast<unsigned char*>(std::malloc(CHUNK_OUTPUT));
    made = made && s.in != nullptr && s.out != nullptr;
  }
  return made;
}

}  // namespace

void set_converter_failures(unsigned mask) { g_failing_converters = mask; }

void convert_on_threads(zanver_converter* c, const ConvertJob& job,
                        TextStream* in, TextStream* out) {
  if (job.threads < 1) return;
  Threads t;
  t.job = &job;
  t.in = in;
  t.slots = 2 * (job.threads < MAX_CONVERTERS ? job.threads : MAX_CONVERTERS);
  if (!make_buffers(&t)) {
    free_buffers(&t);
    return;  // all on the run's thread
  }
  // The first chunks are read before any thread starts: an input that
  // ends in them is converted on the run's thread.
  Reading& r = t.reading;
  const int first = job.first_chunks < t.slots ? job.first_chunks : t.slots;
  while (r.filled < first && !r.ended) fill_next(&t, &r, in, true);
  if (!r.ended) {
    for (int i = 0; i < t.slots / 2; ++i) {
      t.thread[i] = platform_start_thread(converting_thread, &t);
      if (t.thread[i] == nullptr) break;
      t.threads = i + 1;
    }
  }
  bool going = true;
  if (t.threads > 0) {
    // Handed on before the reader starts, which fills the free slots.
    for (long k = 0; k < r.filled; ++k) {
      set_state(&t, &t.slot[k % t.slots], SLOT_FILLED, &t.work);
      run_step(STEP_HANDED);
    }
    t.reader = platform_start_thread(reader_thread, &t);
  }
  if (t.reader != nullptr) {
    going = write_chunks(&t, c, out);
    stop_threads(&t);
    run_step(STEP_THREADS_END);
  } else {
    // No threads (an input that ends in the first chunks, or none could
    // be started): the chunks read, in order, then what was carried, all
    // on the run's thread (a chunk a converting thread has converted
    // before it stopped is written as it converted it).
    stop_threads(&t);
    for (long k = 0; k < r.filled && going; ++k) {
      Slot* s = &t.slot[k % t.slots];
      going = convert_and_write(c, job, s, out) && !s->ended;
    }
    if (going && r.carried > 0) {
      Slot* s = &t.slot[r.filled % t.slots];
      std::memcpy(s->in, r.carry, r.carried);
      s->in_size = r.carried;
      s->last = false;
      s->ended = false;
      s->converted = false;
      convert_and_write(c, job, s, out);
    }
  }
  free_buffers(&t);
}
