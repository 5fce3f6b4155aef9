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

// run_files.cc: the streams the run has open (null when not open).
TextStream* run_output_file();
TextStream* run_standard_output();
// After a failed write: the run's handler.
void after_write_failure(const TextStream* s);

#endif
