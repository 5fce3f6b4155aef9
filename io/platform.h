#ifndef ZANVER_IO_PLATFORM_H
#define ZANVER_IO_PLATFORM_H

// The host's file primitives, in binary mode. One implementation per host
// (platform_posix.cc, platform_win32.cc); only io/ includes this header.

#include <cstddef>
#include <cstdint>

using PlatformHandle = std::intptr_t;
constexpr PlatformHandle NO_HANDLE = -1;

PlatformHandle platform_stdout();
PlatformHandle platform_stderr();
bool platform_is_console(PlatformHandle h);
// True when h is a file on a disk (not a pipe, a device or a console).
bool platform_is_regular_file(PlatformHandle h);

// What an open gives when the keyboard interrupt ended its wait (a FIFO
// that nobody opens at the other end, say).
constexpr PlatformHandle INTERRUPTED_HANDLE = -2;
// Opens a regular file for reading; NO_HANDLE on failure (a directory
// fails), or INTERRUPTED_HANDLE.
PlatformHandle platform_open_read(const char* name);
// Creates or truncates a file for writing; NO_HANDLE on failure, or
// INTERRUPTED_HANDLE.
PlatformHandle platform_open_write(const char* name);
bool platform_exists(const char* name);
// Opens a new temporary file for reading and writing that has no name (or
// loses it at once) and is gone when closed or when the process ends;
// NO_HANDLE on failure.
PlatformHandle platform_open_temporary();
// True when name exists and is the same file as the open handle h.
bool platform_same_file(PlatformHandle h, const char* name);
// True when a and b are open on the same file on a disk.
bool platform_same_disk_file(PlatformHandle a, PlatformHandle b);

// What a read or a write gives when the keyboard interrupt ended it (the
// run's thread then ends the run, io/interrupt.cc). A call broken by any
// other signal is carried on.
constexpr long PLATFORM_INTERRUPTED = -2;

// Bytes read (0 at the end of the file), -1 on failure, or
// PLATFORM_INTERRUPTED: the interrupt broke the read or was set before it.
long platform_read(PlatformHandle h, unsigned char* buf, std::size_t n);
// One write of a (na bytes) and then b (nb bytes): the bytes written of
// both together (more than 0), -1 on failure, or PLATFORM_INTERRUPTED
// before anything was written. Once the interrupt is set, it writes only
// what goes without waiting: at most one OUTPUT_BLOCK, and only when the
// output takes it at once (so a pipe whose reader has stopped gives
// PLATFORM_INTERRUPTED).
long platform_write_two(PlatformHandle h, const unsigned char* a,
                        std::size_t na, const unsigned char* b, std::size_t nb);
// Makes the buffer of a pipe or FIFO hold size bytes (as far as the host
// allows), so that reads from it and writes to it come in large pieces;
// does nothing to anything else.
void platform_widen_pipe(PlatformHandle h, int size);
// Sets the position of a file on a disk (0: back to its start); false on
// failure and for anything else.
bool platform_seek(PlatformHandle h, std::uint64_t offset);
// False when the close reports a failure (a delayed write error, say).
bool platform_close(PlatformHandle h);

[[noreturn]] void platform_exit(int exit_code);

#endif
