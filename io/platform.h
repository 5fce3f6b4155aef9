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

// Opens a regular file for reading; NO_HANDLE on failure (a directory fails).
PlatformHandle platform_open_read(const char* name);
// Creates or truncates a file for writing; NO_HANDLE on failure.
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

// Bytes read (0 at the end of the file), or -1 on failure.
long platform_read(PlatformHandle h, unsigned char* buf, std::size_t n);
// Writes all n bytes; false on failure.
bool platform_write_all(PlatformHandle h, const unsigned char* buf, std::size_t n);
// Sets the position of a file on a disk (0: back to its start); false on
// failure and for anything else.
bool platform_seek(PlatformHandle h, std::uint64_t offset);
// For a file on a disk: reads at offset without moving the file's position
// (bytes read, 0 at the end, -1 on failure); the position; the size. They
// fail for anything else.
long platform_read_at(PlatformHandle h, unsigned char* buf, std::size_t n,
                      std::uint64_t offset);
bool platform_position(PlatformHandle h, std::uint64_t* offset);
bool platform_file_size(PlatformHandle h, std::uint64_t* size);
// Writes all of a (na bytes), then all of b (nb bytes); false on failure.
bool platform_write_two(PlatformHandle h, const unsigned char* a,
                        std::size_t na, const unsigned char* b,
                        std::size_t nb);
// The processors the run may use at once; 1 where the threads that
// convert in parallel are not used.
int platform_processors();
// False when the close reports a failure (a delayed write error, say).
bool platform_close(PlatformHandle h);

[[noreturn]] void platform_exit(int exit_code);

// A thread of the program's own for passing bytes on. On POSIX it starts
// with every signal blocked that does not come from what it does itself
// (SIGINT and the others reach the run's thread); null when it can't be
// started.
struct PlatformThread;
PlatformThread* platform_start_thread(void (*body)(void* arg), void* arg);
// Waits for the thread's body to return, then frees the thread.
void platform_join_thread(PlatformThread* t);

// Waiting for a state that another thread changes: platform_wait returns
// once ready(arg) is true, checked again after every platform_wake (which
// the changer calls after the change). Not for signal handlers.
struct PlatformWaker;
PlatformWaker* platform_new_waker();  // null when out of memory
void platform_free_waker(PlatformWaker* w);
void platform_wait(PlatformWaker* w, bool (*ready)(const void* arg),
                   const void* arg);
void platform_wake(PlatformWaker* w);

// Tells the processor that this thread waits in a loop (a few cycles).
void platform_spin_pause();

// Gives up the processor for a moment; safe in a signal handler.
void platform_pause_briefly();

// Lets a keyboard interrupt that has waited for the run, or that another
// thread is handling, take its course; does not return. On POSIX it raises
// SIGINT again; on Windows it waits for the handler's thread to end the
// process.
[[noreturn]] void platform_yield_to_interrupt();

#endif
