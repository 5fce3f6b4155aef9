#ifndef ZANVER_IO_PIPELINE_H
#define ZANVER_IO_PIPELINE_H

// Converting on several threads (io/DESIGN.md): the run's thread reads the
// input into chunks cut after an LF and writes the converted chunks in
// order; up to MAX_CONVERTERS threads convert them, each chunk with a
// converter started afresh. An LF is never part of a pair and nothing a
// converter holds crosses it, so the bytes written are those of one
// converter running through the whole input.

#include <cstddef>

#include "io/stream_convert.h"
#include "io/text_stream.h"
#include "zanver.h"

// Input bytes per chunk (before the cut after its last LF).
constexpr std::size_t CHUNK_BYTES = 128 * 1024;
// Threads that convert, at most.
constexpr int MAX_CONVERTERS = 3;

// Where threads pay (a few processors free, more than two chunks of input,
// an output that is not a console), converts in to out on them as far as
// the input allows, and leaves the rest to c on the run's thread: nothing
// when the input has ended, else from the first chunk that has no LF to
// cut at; c has then converted that chunk. Otherwise converts what it has
// read with c. c holds nothing when it is called and is not flushed.
void convert_on_threads(zanver_converter* c, const ConvertJob& job,
                        TextStream* in, TextStream* out);

// Test seam: the converting threads to use whatever the machine's load
// (0: none, the run's thread alone; -1: as the processors free tell), and
// the chunks of input read before they start (0: the usual 2).
void set_converter_threads(int threads, int min_chunks);

#endif
