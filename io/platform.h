#ifndef ZANVER_IO_PLATFORM_H
#define ZANVER_IO_PLATFORM_H

// The host's file primitives, in binary mode. One implementation per host
// (platform_posix.cc, platform_win32.cc). Each gives its caller a status
// (io/io_status.h) and, when it failed, the system's error number; none
// ends the run. Only platform_exit ends the process, and only the run
// (cli/) calls it.

#include <cstddef>
#include <cstdint>

#include "io/io_status.h"

using PlatformHandle = std::intptr_t;
constexpr PlatformHandle NO_HANDLE = -1;

// The unit of output that an interrupt leaves: once the interrupt is set,
// a write takes at most this many bytes, and the run writes only whole
// blocks of this many bytes of the output so far (io/DESIGN.md).
constexpr std::size_t OUTPUT_BLOCK = 1024;

// Milliseconds on the host's monotonic clock (async-signal-safe on POSIX),
// for the time the interrupt came.
long long platform_now_ms();

PlatformHandle platform_stdout();
PlatformHandle platform_stderr();
bool platform_is_console(PlatformHandle h);
// True when h is a file on a disk (not a pipe, a device or a console).
bool platform_is_regular_file(PlatformHandle h);

// Opens a regular file for reading (a directory fails) into *h. IO_DONE,
// IO_FAILED with *error, or IO_INTERRUPTED (the interrupt ended the wait
// of an open: a FIFO that nobody opens at the other end, say).
IoStatus platform_open_read(const char* name, PlatformHandle* h, int* error);
// Creates or truncates a file for writing into *h; the same statuses.
IoStatus platform_open_write(const char* name, PlatformHandle* h, int* error);
// Opens a new temporary file for reading and writing that has no name (or
// loses it at once) and is gone when closed or when the process ends.
IoStatus platform_open_temporary(PlatformHandle* h, int* error);
bool platform_exists(const char* name);
// True when name exists and is the same file as the open handle h.
bool platform_same_file(PlatformHandle h, const char* name);
// True when a and b are open on the same file on a disk.
bool platform_same_disk_file(PlatformHandle a, PlatformHandle b);

// Reads up to n bytes into buf: *got of them (0 at the end of the file).
// IO_INTERRUPTED when the interrupt broke the read or was set before it;
// a call broken by any other signal is carried on.
IoStatus platform_read(PlatformHandle h, unsigned char* buf, std::size_t n,
                       std::size_t* got, int* error);
// One write of a (na bytes) and then b (nb bytes): *put of both together
// (more than 0) when done. IO_INTERRUPTED before anything was written.
// Once the interrupt is set, it writes only what goes without waiting: at
// most one OUTPUT_BLOCK, and only when the output takes it soon (so a pipe
// whose reader has stopped gives IO_INTERRUPTED).
IoStatus platform_write_two(PlatformHandle h, const unsigned char* a,
                            std::size_t na, const unsigned char* b,
                            std::size_t nb, std::size_t* put, int* error);

// The one write loop: the na bytes at a, then the nb bytes at b, until all
// are written (IO_DONE), a write fails or the interrupt ends one. *done
// gets the bytes written of both.
inline IoStatus platform_write_all(PlatformHandle h, const unsigned char* a,
                                   std::size_t na, const unsigned char* b,
                                   std::size_t nb, std::size_t* done,
                                   int* error) {
  *done = 0;
  while (na + nb > 0) {
    std::size_t put = 0;
    const IoStatus status = platform_write_two(h, a, na, b, nb, &put, error);
    if (status != IO_DONE) return status;
    *done += put;
    const std::size_t of_a = put < na ? put : na;
    a += of_a;
    na -= of_a;
    b += put - of_a;
    nb -= put - of_a;
  }
  return IO_DONE;
}

// Makes the buffer of a pipe or FIFO hold size bytes (as far as the host
// allows), so that reads from it and writes to it come in large pieces;
// does nothing to anything else. Returns the bytes the pipe's buffer holds
// now, or 0 for anything but a pipe or where the host does not tell.
int platform_widen_pipe(PlatformHandle h, int size);
// Sets the position of a file on a disk (0: back to its start); IO_FAILED
// for anything else.
IoStatus platform_seek(PlatformHandle h, std::uint64_t offset, int* error);
// IO_FAILED when the close reports a failure (a delayed write error, say).
IoStatus platform_close(PlatformHandle h, int* error);

// The system's text for an error number (or IO_NO_MEMORY), without a
// final period or line end, into text (size bytes, zero-terminated).
void platform_error_text(int error, char* text, std::size_t size);

// Ends the process with the exit code. For the run (cli/) alone.
[[noreturn]] void platform_exit(int exit_code);

#endif
