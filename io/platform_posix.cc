#include <fcntl.h>
#include <pthread.h>
#include <sched.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>

#include "io/host.h"
#include "io/platform.h"

namespace {

int fd_of(PlatformHandle h) { return static_cast<int>(h); }

}  // namespace

PlatformHandle platform_stdout() { return STDOUT_FILENO; }
PlatformHandle platform_stderr() { return STDERR_FILENO; }

bool platform_is_console(PlatformHandle h) { return isatty(fd_of(h)) == 1; }

bool platform_is_regular_file(PlatformHandle h) {
  struct stat st;
  return fstat(fd_of(h), &st) == 0 && S_ISREG(st.st_mode);
}

PlatformHandle platform_open_read(const char* name) {
  int fd;
  do {
    fd = open(name, O_RDONLY | O_CLOEXEC);
  } while (fd < 0 && errno == EINTR);
  if (fd < 0) return NO_HANDLE;
  struct stat st;
  if (fstat(fd, &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd);
    return NO_HANDLE;
  }
  return fd;
}

PlatformHandle platform_open_write(const char* name) {
  int fd;
  do {
    fd = open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  } while (fd < 0 && errno == EINTR);
  return fd < 0 ? NO_HANDLE : fd;
}

PlatformHandle platform_open_temporary() {
  // In $TMPDIR, else (or when that fails) in /tmp; its name removed at
  // once.
  const char* tmpdir = std::getenv("TMPDIR");
  for (const char* dir : {tmpdir, "/tmp"}) {
    if (dir == nullptr || *dir == '\0') continue;
    std::string path = std::string(dir) + "/zanver-XXXXXX";
    const int fd = mkstemp(&path[0]);
    if (fd < 0) continue;
    unlink(path.c_str());
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    return fd;
  }
  return NO_HANDLE;
}

bool platform_exists(const char* name) {
  struct stat st;
  return lstat(name, &st) == 0;
}

bool platform_same_file(PlatformHandle h, const char* name) {
  struct stat a;
  struct stat b;
  if (fstat(fd_of(h), &a) != 0 || stat(name, &b) != 0) return false;
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool platform_same_disk_file(PlatformHandle a, PlatformHandle b) {
  struct stat sa;
  struct stat sb;
  if (fstat(fd_of(a), &sa) != 0 || fstat(fd_of(b), &sb) != 0) return false;
  return S_ISREG(sa.st_mode) && sa.st_dev == sb.st_dev &&
         sa.st_ino == sb.st_ino;
}

long platform_read(PlatformHandle h, unsigned char* buf, std::size_t n) {
  for (;;) {
    const ssize_t got = read(fd_of(h), buf, n);
    if (got >= 0) return static_cast<long>(got);
    if (errno != EINTR) return -1;
  }
}

bool platform_write_all(PlatformHandle h, const unsigned char* buf,
                        std::size_t n) {
  while (n > 0) {
    const ssize_t put = write(fd_of(h), buf, n);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    buf += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

long platform_read_at(PlatformHandle h, unsigned char* buf, std::size_t n,
                      std::uint64_t offset) {
  std::size_t total = 0;
  while (total < n) {
    const ssize_t got = pread(fd_of(h), buf + total, n - total,
                              static_cast<off_t>(offset + total));
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    total += static_cast<std::size_t>(got);
  }
  return static_cast<long>(total);
}

bool platform_position(PlatformHandle h, std::uint64_t* offset) {
  const off_t at = lseek(fd_of(h), 0, SEEK_CUR);
  if (at < 0) return false;
  *offset = static_cast<std::uint64_t>(at);
  return true;
}

bool platform_seek(PlatformHandle h, std::uint64_t offset) {
  return lseek(fd_of(h), static_cast<off_t>(offset), SEEK_SET) ==
         static_cast<off_t>(offset);
}

bool platform_file_size(PlatformHandle h, std::uint64_t* size) {
  struct stat st;
  if (fstat(fd_of(h), &st) != 0 || !S_ISREG(st.st_mode)) return false;
  *size = static_cast<std::uint64_t>(st.st_size);
  return true;
}

bool platform_write_two(PlatformHandle h, const unsigned char* a,
                        std::size_t na, const unsigned char* b,
                        std::size_t nb) {
  struct iovec parts[2] = {{const_cast<unsigned char*>(a), na},
                           {const_cast<unsigned char*>(b), nb}};
  struct iovec* part = parts;
  int count = 2;
  while (count > 0) {
    if (part->iov_len == 0) {
      ++part;
      --count;
      continue;
    }
    const ssize_t put = writev(fd_of(h), part, count);
    if (put < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    std::size_t done = static_cast<std::size_t>(put);
    while (count > 0 && done >= part->iov_len) {
      done -= part->iov_len;
      ++part;
      --count;
    }
    if (count > 0) {
      part->iov_base = static_cast<unsigned char*>(part->iov_base) + done;
      part->iov_len -= done;
    }
  }
  return true;
}

int platform_processors() {
  cpu_set_t set;
  if (sched_getaffinity(0, sizeof set, &set) == 0) {
    const int n = CPU_COUNT(&set);
    if (n > 0) return n;
  }
  const long online = sysconf(_SC_NPROCESSORS_ONLN);
  return online > 0 ? static_cast<int>(online) : 1;
}

bool platform_close(PlatformHandle h) {
  // The descriptor is gone after close even when it reports EINTR.
  const int rc = close(fd_of(h));
  return rc == 0 || errno == EINTR;
}

void platform_exit(int exit_code) { _exit(exit_code); }

struct PlatformThread {
  pthread_t id;
  void (*body)(void*);
  void* arg;
};

namespace {

extern "C" void* thread_main(void* p) {
  PlatformThread* t = static_cast<PlatformThread*>(p);
  t->body(t->arg);
  return nullptr;
}

}  // namespace

PlatformThread* platform_start_thread(void (*body)(void* arg), void* arg) {
  PlatformThread* t = new (std::nothrow) PlatformThread{pthread_t(), body, arg};
  if (t == nullptr) return nullptr;
  // The new thread takes the mask of the one that starts it. Signals that
  // its own faults raise stay open (blocked, they would not end the
  // process as they should; a write past the file size limit, SIGXFSZ, is
  // one).
  sigset_t all;
  sigset_t old;
  sigfillset(&all);
  for (const int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGXFSZ}) {
    sigdelset(&all, sig);
  }
  pthread_sigmask(SIG_BLOCK, &all, &old);
  const int rc = pthread_create(&t->id, nullptr, thread_main, t);
  pthread_sigmask(SIG_SETMASK, &old, nullptr);
  if (rc != 0) {
    delete t;
    return nullptr;
  }
  return t;
}

void platform_join_thread(PlatformThread* t) {
  pthread_join(t->id, nullptr);
  delete t;
}

struct PlatformWaker {
  pthread_mutex_t mutex;
  pthread_cond_t changed;
};

PlatformWaker* platform_new_waker() {
  PlatformWaker* w = new (std::nothrow) PlatformWaker;
  if (w == nullptr) return nullptr;
  pthread_mutex_init(&w->mutex, nullptr);
  pthread_cond_init(&w->changed, nullptr);
  return w;
}

void platform_free_waker(PlatformWaker* w) {
  pthread_cond_destroy(&w->changed);
  pthread_mutex_destroy(&w->mutex);
  delete w;
}

void platform_wait(PlatformWaker* w, bool (*ready)(const void* arg),
                   const void* arg) {
  pthread_mutex_lock(&w->mutex);
  while (!ready(arg)) pthread_cond_wait(&w->changed, &w->mutex);
  pthread_mutex_unlock(&w->mutex);
}

void platform_wake(PlatformWaker* w) {
  // Taking the lock orders the change before any waiter's next check.
  pthread_mutex_lock(&w->mutex);
  pthread_cond_broadcast(&w->changed);
  pthread_mutex_unlock(&w->mutex);
}

void platform_spin_pause() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#elif defined(__aarch64__)
  __asm__ __volatile__("yield");
#endif
}

void platform_pause_briefly() {
  const struct timespec pause_for = {0, 50 * 1000};
  nanosleep(&pause_for, nullptr);
}

void platform_yield_to_interrupt() {
  raise(SIGINT);
  // The handler ends the process; if it did not, wait for whatever does.
  for (;;) pause();
}

// On POSIX a leading "/" usually begins an absolute path.
bool slash_always_starts_option() { return false; }
