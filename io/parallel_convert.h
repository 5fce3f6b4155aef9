#ifndef ZANVER_IO_PARALLEL_CONVERT_H
#define ZANVER_IO_PARALLEL_CONVERT_H

// Converting a large input file on several threads at once.
//
// The input is cut into chunks of PARALLEL_CHUNK bytes, each moved on to
// just after its first LF: an LF is never part of a pair, nothing a
// converter holds crosses it, and the reading rules drop CRs and stop at a
// 0x1A wherever they are, so a converter started fresh after an LF writes
// exactly what one converter running through the whole input writes from
// there. A few threads convert the chunks, each reading its own at its
// offset into buffers of its own; the run's thread writes them in order as
// they become ready. Their output is byte for byte the output of the run
// on one thread.
//
// Only the middle of the input goes this way. The run goes on on its own
// thread from the first chunk that can't be cut (no LF in the
// PARALLEL_LOOKAHEAD bytes after it), can't be read whole or whose output
// is much larger than its input, and it converts the last chunk and the
// rest itself, so the end of the input and its failures are met where
// they always are.
//
// What an interrupt leaves is what a buffer of one block would have left:
// the writes are whole pages, the output stream's buffer holds the rest
// (at least one byte, once there is any output), and the run claims the
// stream for the whole phase, so the interrupt's handler waits until the
// run's thread has stopped the others and then writes the complete blocks
// held, as for any run.

#include <cstddef>

#include "io/text_stream.h"
#include "zanver.h"

constexpr std::size_t PARALLEL_CHUNK = 256 * 1024;
// Bytes read at a time; a chunk ends after the first LF of the first such
// piece beyond it.
constexpr std::size_t PARALLEL_LOOKAHEAD = 64 * 1024;

// When in is a file on a disk read from where it stands (nothing buffered,
// nothing kept to replay), out is an output stream on a disk file, c has
// no unit callback and nothing held, and the rest of the input is at
// least several chunks long, converts the whole chunks of it that it can
// and leaves in positioned at the first byte not converted (or stopped,
// after a 0x1A), c untouched. Otherwise does nothing. A failed write marks
// out write_failed and is reported through the run's handler, as a write
// of the stream's own would be.
void convert_in_parallel(const zanver_converter* c, TextStream* in,
                         TextStream* out);

// Test seam: called on the run's thread at each step of the parallel
// phase (ParallelStep), with the bytes of output the phase has given so
// far (written and held). The interrupt tests raise the interrupt there.
enum ParallelStep {
  PARALLEL_STEP_STARTED = 0,  // the converting threads are running
  PARALLEL_STEP_WRITTEN = 1,  // a chunk is written (or held)
  PARALLEL_STEP_ENDED = 2     // every thread has stopped
};
using ParallelStepHook = void (*)(int step, unsigned long long given);
void set_parallel_step_hook(ParallelStepHook hook);

#endif
