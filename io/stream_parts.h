#ifndef ZANVER_IO_STREAM_PARTS_H
#define ZANVER_IO_STREAM_PARTS_H

// What the parts of the text streams share among themselves, inside io/:
// the buffers and their byte operations (text_stream.cc), the reading side
// (input_stream.cc), the run's files and its end (run_files.cc) and the
// interrupt's block writer (interrupt_writer.cc).

#include <cstddef>

#include "io/platform.h"
#include "io/text_stream.h"

// text_stream.cc
TextStream* new_stream(int kind, PlatformHandle handle, const char* name,
                       std::size_t buf_size, std::size_t capacity);
void free_stream(TextStream* s);
// Drops what an input keeps for its rewind.
void drop_kept(TextStream* s);
// Passes on everything held; with slot, also takes the stream off the
// run's list before the interrupt's handler may look again.
void pass_all_held(TextStream* s, TextStream** slot);
// True for an output stream on a disk file (many blocks held).
bool on_disk(const TextStream* s);

// run_files.cc: the streams the run has open (null when not open).
TextStream* run_output_file();
TextStream* run_standard_output();
// After a failed write, once the stream is whole again: the run's handler.
void after_write_failure(const TextStream* s);

// interrupt_writer.cc: the run changes what a stream on a disk file holds
// only between these two. The handler's view of the stream is whole
// outside: the bytes held before fill, none of them passed on yet.
void claim_disk_writer(const TextStream* s);
void release_disk_writer(const TextStream* s);
// True once an interrupt waits for the run to release the streams.
bool interrupt_waiting();
// Calls the write step hook, if one is set.
void write_step(int step, bool whole);

#endif
