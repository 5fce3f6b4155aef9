#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "io/host.h"
#include "io/interrupt.h"
#include "io/platform.h"

namespace {

int fd_of(PlatformHandle h) { return static_cast<int>(h); }

// Once the interrupt is set, the output has this long in all, from the
// interrupt on, to take the last blocks; then a write that would wait
// gives up.
constexpr long long LAST_WRITES_MS = 500;

// True when h takes a write of up to a block at once, or does within
// what is left of LAST_WRITES_MS.
bool takes_block_soon(int fd) {
  const long long until = interrupt_time_ms() + LAST_WRITES_MS;
  for (;;) {
    const long long left = until - platform_now_ms();
    struct pollfd ready = {fd, POLLOUT, 0};
    const int rc = poll(&ready, 1, left > 0 ? static_cast<int>(left) : 0);
    if (rc >= 0 || errno != EINTR) {
      return rc == 1 && (ready.revents & POLLOUT) != 0;
    }
  }
}

// open(2), carried on after a signal but the interrupt, which ends it.
IoStatus open_file(const char* name, int flags, PlatformHandle* h, int* error) {
  *h = NO_HANDLE;
  for (;;) {
    if (interrupt_pending()) return IO_INTERRUPTED;
    const int fd = open(name, flags | O_CLOEXEC, 0666);
    if (fd >= 0) {
      *h = fd;
      return IO_DONE;
    }
    if (errno != EINTR) {
      *error = errno;
      return IO_FAILED;
    }
  }
}

}  // namespace

long long platform_now_ms() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

PlatformHandle platform_stdout() { return STDOUT_FILENO; }
PlatformHandle platform_stderr() { return STDERR_FILENO; }

bool platform_is_console(PlatformHandle h) { return isatty(fd_of(h)) == 1; }

bool platform_is_regular_file(PlatformHandle h) {
  struct stat st;
  return fstat(fd_of(h), &st) == 0 && S_ISREG(st.st_mode);
}

IoStatus platform_open_read(const char* name, PlatformHandle* h, int* error) {
  const IoStatus status = open_file(name, O_RDONLY, h, error);
  if (status != IO_DONE) return status;
  struct stat st;
  if (fstat(fd_of(*h), &st) != 0 || S_ISDIR(st.st_mode)) {
    *error = S_ISDIR(st.st_mode) ? EISDIR : errno;
    close(fd_of(*h));
    *h = NO_HANDLE;
    return IO_FAILED;
  }
  return IO_DONE;
}

IoStatus platform_open_write(const char* name, PlatformHandle* h, int* error) {
  return open_file(name, O_WRONLY | O_CREAT | O_TRUNC, h, error);
}

IoStatus platform_open_temporary(PlatformHandle* h, int* error) {
  // In $TMPDIR, else (or when that fails) in /tmp; its name removed at
  // once. A path too long for the room here counts as a failure there.
  const char* tmpdir = std::getenv("TMPDIR");
  *error = ENOENT;
  for (const char* dir : {tmpdir, "/tmp"}) {
    if (dir == nullptr || *dir == '\0') continue;
    char path[4096];
    const int n = std::snprintf(path, sizeof path, "%s/zanver-XXXXXX", dir);
    if (n < 0 || static_cast<std::size_t>(n) >= sizeof path) {
      *error = ENAMETOOLONG;
      continue;
    }
    const int fd = mkstemp(path);
    if (fd < 0) {
      *error = errno;
      continue;
    }
    unlink(path);
    fcntl(fd, F_SETFD, FD_CLOEXEC);
    *h = fd;
    return IO_DONE;
  }
  *h = NO_HANDLE;
  return IO_FAILED;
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

IoStatus platform_read(PlatformHandle h, unsigned char* buf, std::size_t n,
                       std::size_t* got, int* error) {
  *got = 0;
  for (;;) {
    if (interrupt_pending()) return IO_INTERRUPTED;
    const ssize_t k = read(fd_of(h), buf, n);
    if (k >= 0) {
      *got = static_cast<std::size_t>(k);
      return IO_DONE;
    }
    if (errno != EINTR) {
      *error = errno;
      return IO_FAILED;
    }
  }
}

IoStatus platform_write_two(PlatformHandle h, const unsigned char* a,
                            std::size_t na, const unsigned char* b,
                            std::size_t nb, std::size_t* put, int* error) {
  *put = 0;
  if (interrupt_pending()) {
    // Only what the output takes without waiting long: one block (no
    // more than a pipe takes whole), once it has room.
    if (!takes_block_soon(fd_of(h))) return IO_INTERRUPTED;
    if (na > OUTPUT_BLOCK) na = OUTPUT_BLOCK;
    if (nb > OUTPUT_BLOCK - na) nb = OUTPUT_BLOCK - na;
  }
  struct iovec parts[2] = {{const_cast<unsigned char*>(a), na},
                           {const_cast<unsigned char*>(b), nb}};
  for (;;) {
    const ssize_t k = writev(fd_of(h), parts, 2);
    if (k > 0) {
      *put = static_cast<std::size_t>(k);
      return IO_DONE;
    }
    if (k < 0 && errno == EINTR) {
      if (interrupt_pending()) return IO_INTERRUPTED;
      continue;
    }
    *error = k < 0 ? errno : EIO;
    return IO_FAILED;
  }
}

int platform_widen_pipe(PlatformHandle h, int size) {
#ifdef F_SETPIPE_SZ
  struct stat st;
  if (fstat(fd_of(h), &st) != 0 || !S_ISFIFO(st.st_mode)) return 0;
  const int got = fcntl(fd_of(h), F_SETPIPE_SZ, size);
  if (got > 0) return got;
  const int now = fcntl(fd_of(h), F_GETPIPE_SZ);  // as far as it went
  return now > 0 ? now : 0;
#else
  (void)h;
  (void)size;
  return 0;
#endif
}

IoStatus platform_seek(PlatformHandle h, std::uint64_t offset, int* error) {
  if (lseek(fd_of(h), static_cast<off_t>(offset), SEEK_SET) ==
      static_cast<off_t>(offset)) {
    return IO_DONE;
  }
  *error = errno;
  return IO_FAILED;
}

IoStatus platform_close(PlatformHandle h, int* error) {
  // The descriptor is gone after close even when it reports EINTR.
  if (close(fd_of(h)) == 0 || errno == EINTR) return IO_DONE;
  *error = errno;
  return IO_FAILED;
}

void platform_error_text(int error, char* text, std::size_t size) {
  // The program runs in the "C" locale: the texts are the system's
  // English ones.
  const char* words = error == IO_NO_MEMORY ? "out of memory"
                      : error == 0          ? "unknown error"
                                            : std::strerror(error);
  std::snprintf(text, size, "%s", words);
}

void platform_exit(int exit_code) { _exit(exit_code); }

// On POSIX a leading "/" usually begins an absolute path.
bool slash_always_starts_option() { return false; }
