#include "io/group_writer.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>

#include "io/platform.h"
#include "io/stream_parts.h"

// What happens to the group handed off last.
enum GroupJob {
  JOB_NONE = 0,     // written (or none handed off yet)
  JOB_READY = 1,    // handed off, not begun
  JOB_WRITING = 2,  // the thread is writing it
  JOB_TAKEN = 3,    // the interrupt's handler has taken over: no more writes
  JOB_STOP = 4      // the stream is closing: the thread ends
};
static_assert(ATOMIC_INT_LOCK_FREE == 2, "the signal handler needs it");
static_assert(ATOMIC_BOOL_LOCK_FREE == 2, "the signal handler needs it");

struct GroupWriter {
  std::atomic<int> job{JOB_NONE};
  std::atomic<bool> failed{false};  // a write of the thread's failed
  PlatformHandle handle = NO_HANDLE;
  const unsigned char* group = nullptr;  // the group handed off last
  std::size_t group_size = 0;
  unsigned char* spare = nullptr;  // the buffer the run does not fill
  PlatformWaker* waker = nullptr;
  PlatformThread* thread = nullptr;
};

namespace {

bool job_for_thread(const void* arg) {
  const int job = static_cast<const GroupWriter*>(arg)->job.load();
  return job != JOB_NONE && job != JOB_WRITING;
}

bool group_done(const void* arg) {
  const int job = static_cast<const GroupWriter*>(arg)->job.load();
  return job != JOB_READY && job != JOB_WRITING;
}

void write_groups(void* arg) {
  GroupWriter* w = static_cast<GroupWriter*>(arg);
  for (;;) {
    platform_wait(w->waker, job_for_thread, w);
    write_step(WRITE_STEP_GROUP_WOKEN, false);
    int ready = JOB_READY;
    if (!w->job.compare_exchange_strong(ready, JOB_WRITING)) return;
    write_step(WRITE_STEP_GROUP_WRITING, false);
    if (!w->failed.load() &&
        !platform_write_all(w->handle, w->group, w->group_size)) {
      w->failed.store(true);
    }
    // The interrupt's handler may be waiting for this store: nothing
    // that could wait for the run comes before it.
    w->job.store(JOB_NONE);
    platform_wake(w->waker);
  }
}

void free_group_writer(GroupWriter* w) {
  if (w->waker != nullptr) platform_free_waker(w->waker);
  std::free(w->spare);
  delete w;
}

GroupWriter* start_group_writer(TextStream* s) {
  GroupWriter* w = new (std::nothrow) GroupWriter;
  if (w == nullptr) return nullptr;
  w->handle = s->handle;
  w->spare = static_cast<unsigned char*>(std::malloc(s->buf_size));
  w->waker = platform_new_waker();
  if (w->spare != nullptr && w->waker != nullptr) {
    w->thread = platform_start_thread(write_groups, w);
  }
  if (w->thread == nullptr) {
    free_group_writer(w);
    return nullptr;
  }
  return w;
}

}  // namespace

bool wait_for_group(TextStream* s) {
  GroupWriter* w = s->writer;
  if (w == nullptr) return true;
  platform_wait(w->waker, group_done, w);
  if (!w->failed.load() || s->write_failed) return true;
  s->write_failed = true;
  return false;
}

bool hand_off_group(TextStream* s, std::size_t n, bool* written) {
  if (s->writer == nullptr) {
    s->writer = start_group_writer(s);
    if (s->writer == nullptr) return false;
  }
  GroupWriter* w = s->writer;
  // The other buffer is free once the group in it is written.
  *written = wait_for_group(s);
  const std::size_t held = held_bytes(s);
  if (s->write_failed) {
    // Nothing more is passed on; the rest moves as it would.
    write_step(WRITE_STEP_PASSED, false);
    std::memmove(s->buf, s->buf + n, held - n);
    write_step(WRITE_STEP_MOVED, false);
    s->fill = s->buf + (held - n);
    write_step(WRITE_STEP_FILLED, false);
    return true;
  }
  w->group = s->buf;
  w->group_size = n;
  w->job.store(JOB_READY);
  platform_wake(w->waker);
  write_step(WRITE_STEP_PASSED, false);
  std::memcpy(w->spare, s->buf + n, held - n);
  write_step(WRITE_STEP_MOVED, false);
  unsigned char* filled = s->buf;
  s->buf = w->spare;
  s->fill = s->buf + (held - n);
  w->spare = filled;
  write_step(WRITE_STEP_FILLED, false);
  return true;
}

void stop_group_writer(TextStream* s) {
  GroupWriter* w = s->writer;
  if (w == nullptr) return;
  platform_wait(w->waker, group_done, w);
  w->job.store(JOB_STOP);
  platform_wake(w->waker);
  platform_join_thread(w->thread);
  free_group_writer(w);
  s->writer = nullptr;
}

bool finish_group_on_interrupt(TextStream* s) {
  GroupWriter* w = s->writer;
  if (w == nullptr) return true;
  for (;;) {
    int job = w->job.load();
    if (job == JOB_WRITING) {
      platform_pause_briefly();
      continue;
    }
    if (job == JOB_TAKEN || job == JOB_STOP) return !w->failed.load();
    if (w->job.compare_exchange_strong(job, JOB_TAKEN)) {
      if (job == JOB_READY && !w->failed.load() &&
          !platform_write_all(w->handle, w->group, w->group_size)) {
        return false;
      }
      return !w->failed.load();
    }
  }
}
