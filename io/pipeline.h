#ifndef ZANVER_IO_PIPELINE_H
#define ZANVER_IO_PIPELINE_H

// Converting on several threads (io/DESIGN.md): one thread reads the input
// into chunks cut after an LF, up to MAX_CONVERTERS threads convert them,
// each chunk with a converter started afresh, and the run's thread writes
// them in order. An LF is never part of a pair and nothing a converter
// holds crosses it, so the bytes written are those of one converter
// running through the whole input.

#include <cstddef>

#include "io/stream_convert.h"
#include "io/text_stream.h"
#include "zanver.h"

// Input bytes per chunk (before the cut after its last LF).
constexpr std::size_t CHUNK_BYTES = 128 * 1024;
// Threads that convert, at most.
constexpr int MAX_CONVERTERS = 3;

// With job.threads converting threads (none: returns at once), converts in
// to out on them as far as the input allows, and leaves the rest to c on
// the run's thread: nothing when the input has ended, else from the first
// chunk that has no LF to cut at, which c has then converted. When the
// threads can't be started, converts what it has read with c. c holds
// nothing when it is called and is not flushed. Returns once every thread
// is stopped and joined: at the end, or after a failed write to out
// (out->write_failed).
void convert_on_threads(zanver_converter* c, const ConvertJob& job,
                        TextStream* in, TextStream* out);

// Test seam: the converting threads (bit i: the i-th to start) that get
// no converter, as when there is no memory for one, and with
// CONVERTER_FAILS_RUN_THREAD the run's thread gets no memory for the
// chunks.
constexpr unsigned CONVERTER_FAILS_RUN_THREAD = 1u << 8;
void set_converter_failures(unsigned mask);

#endif
