#ifndef ZANVER_IO_GROUP_WRITER_H
#define ZANVER_IO_GROUP_WRITER_H

// Overlapping converting with writing, for output streams on disk files:
// a full group of DISK_OUTPUT_CAPACITY bytes is handed to a thread of its
// own, which writes it while the run converts into a second buffer. Two
// group buffers, whatever the input; the thread starts at the first
// hand-off, so a run whose output fits in one buffer starts none.
//
// The run hands off, waits and stops only while it holds the streams
// (claim_disk_writer), so the interrupt's handler sees a group either
// handed off whole or not at all.

#include <cstddef>

#include "io/text_stream.h"

// Hands the first n bytes held (whole groups) to the stream's writer
// thread, after the group handed off before is written, and moves the
// rest to the front of the other buffer. False when there is no writer and
// none can be started (the caller then passes the bytes on itself).
// *written is false when the write of the previous group failed (the
// stream is then marked write_failed and nothing more is passed on).
bool hand_off_group(TextStream* s, std::size_t n, bool* written);

// Waits until the group handed off last is written; false when its write
// failed (the stream is then marked write_failed) and the stream was
// still good.
bool wait_for_group(TextStream* s);

// Ends the writer thread and frees what it had; the stream's buffer stays.
void stop_group_writer(TextStream* s);

// For the interrupt's handler, once the run can change nothing any more:
// waits for the write in progress, keeps the thread from starting another
// and writes the handed-off group if the thread had not begun it. False
// when a write of the thread's has failed. Async-signal-safe.
bool finish_group_on_interrupt(TextStream* s);

#endif
