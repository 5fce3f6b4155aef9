#ifndef ZANVER_IO_IO_STATUS_H
#define ZANVER_IO_IO_STATUS_H

// What every read, write, open and wait of io/ gives its caller, and the
// steps at which a stream tells its caller it has read or written. The
// bottom of io/: this header includes nothing.

// How a read, a write, an open or a wait ended. With IO_FAILED comes the
// system's error number (errno on POSIX, GetLastError on Windows), or
// IO_NO_MEMORY.
enum IoStatus : int {
  IO_DONE = 0,
  IO_FAILED = 1,
  // The keyboard interrupt ended it, or was met right after it (at a step).
  IO_INTERRUPTED = 2
};

// The error number of a failure to allocate memory (no system's number).
constexpr int IO_NO_MEMORY = -1;

// The steps of the run's streams: a block of input is read, a group of
// output is written. A stream with a hook calls it at each, before it
// looks at the interrupt.
enum RunStep { STEP_READ = 0, STEP_WRITTEN = 1 };
struct StepHook {
  void (*call)(void* context, int step);  // null: no hook
  void* context;
};

#endif
