// Makes one allocation of the process it is preloaded into fail, for the
// memory fault sweep (tests/faults/alloc_sweep.py):
//
//   LD_PRELOAD=libzanver_fail_alloc.so ZANVER_FAIL_ALLOC=n program ...
//
// The n-th call (from 1) of malloc, calloc, realloc, aligned_alloc,
// memalign or posix_memalign gives null (ENOMEM); every other call is
// glibc's own. With ZANVER_ALLOC_COUNT=path the number of calls so far is
// kept in that file, rewritten at each call (the program may end with
// _exit, which runs no destructor).

#include <errno.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>

extern "C" {
void* __libc_malloc(std::size_t size);
void* __libc_calloc(std::size_t n, std::size_t size);
void* __libc_realloc(void* p, std::size_t size);
void* __libc_memalign(std::size_t alignment, std::size_t size);
}

namespace {

unsigned long g_calls = 0;
long g_fail_at = -2;  // -2: not read yet; -1: none
int g_count_fd = -2;

long number_in(const char* name) {
  const char* v = std::getenv(name);
  if (v == nullptr) return -1;
  long n = 0;
  for (; *v >= '0' && *v <= '9'; ++v) n = n * 10 + (*v - '0');
  return n;
}

// True when this call is the one to fail.
bool fails_now() {
  if (g_fail_at == -2) {
    g_fail_at = number_in("ZANVER_FAIL_ALLOC");
    const char* path = std::getenv("ZANVER_ALLOC_COUNT");
    g_count_fd =
        path == nullptr
            ? -1
            : open(path, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  }
  ++g_calls;
  if (g_count_fd >= 0) {
    char text[24];
    const int n = std::snprintf(text, sizeof text, "%20lu\n", g_calls);
    if (pwrite(g_count_fd, text, static_cast<std::size_t>(n), 0) != n) {
      g_count_fd = -1;
    }
  }
  if (static_cast<long>(g_calls) != g_fail_at) return false;
  errno = ENOMEM;
  return true;
}

}  // namespace

extern "C" {

void* malloc(std::size_t size) {
  return fails_now() ? nullptr : __libc_malloc(size);
}

void* calloc(std::size_t n, std::size_t size) {
  return fails_now() ? nullptr : __libc_calloc(n, size);
}

void* realloc(void* p, std::size_t size) {
  return fails_now() ? nullptr : __libc_realloc(p, size);
}

void* memalign(std::size_t alignment, std::size_t size) {
  return fails_now() ? nullptr : __libc_memalign(alignment, size);
}

void* aligned_alloc(std::size_t alignment, std::size_t size) {
  return fails_now() ? nullptr : __libc_memalign(alignment, size);
}

int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
  if (fails_now()) return ENOMEM;
  void* p = __libc_memalign(alignment, size);
  if (p == nullptr) return ENOMEM;
  *out = p;
  return 0;
}

}  // extern "C"
