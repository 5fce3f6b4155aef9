#ifndef ZANVER_IO_STREAM_PARTS_H
#define ZANVER_IO_STREAM_PARTS_H

// What the parts of the text streams share among themselves, inside io/:
// the buffers and their byte operations (text_stream.cc), the reading side
// (input_stream.cc), the run's files and its end (run_files.cc) and the
// interrupt (interrupt.cc).

#include <cstddef>

#include "io/platform.h"
#include "io/text_stream.h"

// text_stream.cc
TextStream* new_stream(int kind, PlatformHandle handle, const char* name,
                       std::size_t buf_size, std::size_t capacity);
void free_stream(TextStream* s);
// Drops what an input keeps for its rewind.
void drop_kept(TextStream* s);
// Passes on everything held; false when a write failed.
bool pass_all_held(TextStream* s);

// What a write gives back.
enum WriteStatus {
  WRITE_DONE = 0,        // every byte is written
  WRITE_FAILED = 1,      // a write failed
  WRITE_INTERRUPTED = 2  // the interrupt ended it (platform_write_two)
};
// The one write loop: the na bytes at a, then the nb bytes at b, to h,
// until all are written, a write fails, or the interrupt ends one (a write
// that it breaks, or one that would block once it is set). *done gets the
// bytes written of both.
int write_handle(PlatformHandle h, const unsigned char* a, std::size_t na,
                 const unsigned char* b, std::size_t nb, std::size_t* done);
// The same to whatever s is (a file, a pipe, a device, a console through
// the screen's transcoder, a memory sink); counts what is written in
// s->written and marks s on a failure. The buffer is the caller's.
int write_parts(TextStream* s, const unsigned char* a, std::size_t na,
                const unsigned char* b, std::size_t nb, std::size_t* done);

// run_files.cc: the streams the run has open (null when not open).
TextStream* run_output_file();
TextStream* run_standard_output();

#endif
