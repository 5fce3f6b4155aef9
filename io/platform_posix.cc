#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "io/host.h"
#include "io/platform.h"
#include "io/text_stream.h"

namespace {

int fd_of(PlatformHandle h) { return static_cast<int>(h); }

// Once the interrupt is set, the output has this long in all to take the
// last blocks; then a write that would wait gives up.
constexpr long long LAST_WRITES_MS = 500;
long long g_last_writes_until = -1;  // ms on the monotonic clock; -1: unset

long long now_ms() {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<long long>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

// True when h takes a write of up to a block at once, or does within
// what is left of LAST_WRITES_MS.
bool takes_block_soon(int fd) {
  if (g_last_writes_until < 0) g_last_writes_until = now_ms() + LAST_WRITES_MS;
  for (;;) {
    const long long left = g_last_writes_until - now_ms();
    struct pollfd ready = {fd, POLLOUT, 0};
    const int rc = poll(&ready, 1, left > 0 ? static_cast<int>(left) : 0);
    if (rc >= 0 || errno != EINTR) {
      return rc == 1 && (ready.revents & POLLOUT) != 0;
    }
  }
}

// open(2), carried on after a signal but the interrupt, which ends it
// (INTERRUPTED_HANDLE); NO_HANDLE on failure.
PlatformHandle open_file(const char* name, int flags) {
  for (;;) {
    if (interrupt_pending()) return INTERRUPTED_HANDLE;
    const int fd = open(name, flags | O_CLOEXEC, 0666);
    if (fd >= 0) return fd;
    if (errno != EINTR) return NO_HANDLE;
  }
}

}  // namespace

PlatformHandle platform_stdout() { return STDOUT_FILENO; }
PlatformHandle platform_stderr() { return STDERR_FILENO; }

bool platform_is_console(PlatformHandle h) { return isatty(fd_of(h)) == 1; }

bool platform_is_regular_file(PlatformHandle h) {
  struct stat st;
  return fstat(fd_of(h), &st) == 0 && S_ISREG(st.st_mode);
}

PlatformHandle platform_open_read(const char* name) {
  const PlatformHandle h = open_file(name, O_RDONLY);
  if (h < 0) return h;
  struct stat st;
  if (fstat(fd_of(h), &st) != 0 || S_ISDIR(st.st_mode)) {
    close(fd_of(h));
    return NO_HANDLE;
  }
  return h;
}

PlatformHandle platform_open_write(const char* name) {
  return open_file(name, O_WRONLY | O_CREAT | O_TRUNC);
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
    if (interrupt_pending()) return PLATFORM_INTERRUPTED;
    const ssize_t got = read(fd_of(h), buf, n);
    if (got >= 0) return static_cast<long>(got);
    if (errno != EINTR) return -1;
  }
}

long platform_write_two(PlatformHandle h, const unsigned char* a,
                        std::size_t na, const unsigned char* b,
                        std::size_t nb) {
  if (interrupt_pending()) {
    // Only what the output takes without waiting long: one block (no
    // more than a pipe takes whole), once it has room.
    if (!takes_block_soon(fd_of(h))) return PLATFORM_INTERRUPTED;
    if (na > OUTPUT_BLOCK) na = OUTPUT_BLOCK;
    if (nb > OUTPUT_BLOCK - na) nb = OUTPUT_BLOCK - na;
  }
  struct iovec parts[2] = {{const_cast<unsigned char*>(a), na},
                           {const_cast<unsigned char*>(b), nb}};
  for (;;) {
    const ssize_t put = writev(fd_of(h), parts, 2);
    if (put > 0) return static_cast<long>(put);
    if (put < 0 && errno == EINTR) {
      if (interrupt_pending()) return PLATFORM_INTERRUPTED;
      continue;
    }
    return -1;
  }
}

void platform_widen_pipe(PlatformHandle h, int size) {
#ifdef F_SETPIPE_SZ
  struct stat st;
  if (fstat(fd_of(h), &st) == 0 && S_ISFIFO(st.st_mode)) {
    fcntl(fd_of(h), F_SETPIPE_SZ, size);  // as far as it goes
  }
#else
  (void)h;
  (void)size;
#endif
}

bool platform_seek(PlatformHandle h, std::uint64_t offset) {
  return lseek(fd_of(h), static_cast<off_t>(offset), SEEK_SET) ==
         static_cast<off_t>(offset);
}

bool platform_close(PlatformHandle h) {
  // The descriptor is gone after close even when it reports EINTR.
  const int rc = close(fd_of(h));
  return rc == 0 || errno == EINTR;
}

void platform_exit(int exit_code) { _exit(exit_code); }

// On POSIX a leading "/" usually begins an absolute path.
bool slash_always_starts_option() { return false; }
