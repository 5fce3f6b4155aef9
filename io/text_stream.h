#ifndef ZANVER_IO_TEXT_STREAM_H
#define ZANVER_IO_TEXT_STREAM_H

// Byte streams in MS-DOS text mode, over binary-mode files.
//
// Reading drops every CR (0x0D) and ends the input at the first 0x1A.
// Writing turns every LF (0x0A) into CR LF; no other byte is changed.
// These rules are applied here, in portable code, whatever the host's own
// file streams do.

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

constexpr int END_OF_INPUT = -1;

enum StreamKind {
  STREAM_FILE = 0,     // a named file, or standard output sent to a file/pipe
  STREAM_CONSOLE = 1,  // a terminal: everything is on screen at once
  STREAM_MEMORY = 2    // a test seam: input from, or output to, memory
};

// Bytes an output file stream holds before it passes them on.
constexpr std::size_t OUTPUT_BLOCK = 1024;
// What an output stream on a file on disk really holds: many blocks, passed
// on in one write of exactly this many bytes (what the converters wrote
// beyond stays held). Only whole blocks are ever passed on before the end, and
// an interrupt writes out the whole blocks held first
// (write_complete_blocks_on_interrupt), so what any run leaves behind is
// what a buffer of one block would have left. A full group is written by a
// thread of its own (io/group_writer.h) while the run fills a second
// buffer; a pipe or a device keeps one block and writes on the run's
// thread (a write to a pipe may wait for its reader, and the interrupt
// would then wait with it). Groups of 512 KiB: with 64 KiB ones, waking
// the thread for each cost about what the overlap saved, and 512 KiB
// writes take the kernel less time per byte than 256 KiB ones
// (bench/README.md). Before any of this, the middle of a large input file
// may be converted on several threads (io/parallel_convert.h), which
// write through the same stream's buffer by the same rule.
constexpr std::size_t DISK_OUTPUT_CAPACITY = 512 * OUTPUT_BLOCK;
// Room an output buffer has beyond its capacity, so that the converters can
// write a run of bytes without a check per byte (see output_room). What is
// held there is passed on with the next full block, never on its own.
constexpr std::size_t OUTPUT_SLACK = 8 * 1024;
// Bytes taken from an input file per read; not observable.
constexpr std::size_t INPUT_BLOCK = 64 * 1024;
// What an input that cannot be set back to its start (a pipe, a FIFO, a
// terminal) keeps in memory of the bytes read before rewind_input; the
// rest goes to an unnamed temporary file.
constexpr std::size_t KEPT_IN_MEMORY = 4 * INPUT_BLOCK;

// Where the reads of an input that keeps what it reads come from.
enum ReplayStage {
  REPLAY_NONE = 0,    // from the file itself
  REPLAY_MEMORY = 1,  // from the bytes kept in memory
  REPLAY_SPILL = 2    // from the temporary file
};

struct GroupWriter;  // io/group_writer.cc

struct TextStream {
  int kind;            // StreamKind
  std::intptr_t handle;  // platform handle; -1 for memory streams
  const char* name;    // the name as typed, for messages; null for std streams

  // Input: bytes [next, limit) of buf are ready, CRs already dropped.
  unsigned char* next;
  unsigned char* limit;
  bool at_stop;        // a 0x1A or the physical end was met: no more fills
  bool read_failed;    // a read from the file failed (reported by the run)

  // Output: bytes [buf, fill) are held. Once capacity bytes are held, the
  // next byte written first passes on every complete block held (on a disk
  // file, exactly capacity bytes);
  // fill may run up to buf_size (capacity + OUTPUT_SLACK) in between.
  unsigned char* fill;
  std::size_t capacity;
  std::size_t block;   // the unit passed on: OUTPUT_BLOCK but in tests
  bool write_failed;   // a write failed; later bytes are dropped
  // On a disk file, once its first group is handed off: the thread that
  // writes the groups while the run fills the other buffer. Null before.
  GroupWriter* writer;

  unsigned char* buf;
  std::size_t buf_size;

  // An input that cannot be rewound by seeking keeps, after
  // keep_input_for_rewind and up to rewind_input, every byte it delivers
  // (CRs already dropped): the first KEPT_IN_MEMORY bytes in kept, the rest
  // in the temporary file spill. After rewind_input they are delivered
  // again (replay) before the reads go on from the file.
  bool keeping;
  int replay;            // ReplayStage
  bool source_stopped;   // the file had met its stop before the rewind
  unsigned char* kept;
  std::size_t kept_size;
  std::size_t kept_pos;  // replay position in kept
  std::intptr_t spill;   // platform handle, or -1

  // Memory input source, or memory output sink.
  const unsigned char* mem_data;
  std::size_t mem_size;
  std::size_t mem_pos;
  bool mem_no_seek;      // a memory input that acts as a pipe
  std::string* mem_sink;
};

// Slow paths of the inline operations below.
int refill_and_read(TextStream* s);
void flush_stream(TextStream* s);   // passes on everything held
void flush_blocks(TextStream* s);   // passes on the complete blocks held
void after_console_line(TextStream* s);

// The next byte under the reading rules, 0..255, or END_OF_INPUT.
inline int read_byte(TextStream* s) {
  if (s->next < s->limit) return *s->next++;
  return refill_and_read(s);
}

// Makes bytes ready in [s->next, s->limit) without taking any; false at
// the end of the input.
inline bool input_ready(TextStream* s) {
  if (s->next < s->limit) return true;
  if (refill_and_read(s) == END_OF_INPUT) return false;
  --s->next;  // the byte just read is still in the buffer: put it back
  return true;
}

// The next byte under the reading rules, left to be read again, or
// END_OF_INPUT. (A byte read_byte has just given stands at s->next - 1.)
inline int peek_byte(TextStream* s) {
  const int b = read_byte(s);
  if (b != END_OF_INPUT) --s->next;
  return b;
}

inline std::size_t held_bytes(const TextStream* s) {
  return static_cast<std::size_t>(s->fill - s->buf);
}

// Moves s->fill to new_fill once the bytes before it are stored: the
// interrupt's handler may read them (write_complete_blocks_on_interrupt).
inline void advance_fill(TextStream* s, unsigned char* new_fill) {
  std::atomic_signal_fence(std::memory_order_release);
  s->fill = new_fill;
}

inline void put_raw_byte(TextStream* s, unsigned char b) {
  if (held_bytes(s) >= s->capacity) flush_blocks(s);
  *s->fill = b;
  advance_fill(s, s->fill + 1);
}

// Writes b; an LF is written as CR LF.
inline void write_byte(TextStream* s, unsigned char b) {
  if (b == 10) {
    put_raw_byte(s, 13);
    put_raw_byte(s, 10);
    if (s->kind == STREAM_CONSOLE) after_console_line(s);
    return;
  }
  put_raw_byte(s, b);
}

// For the converters' run-at-a-time path, on a stream that is not a
// console: the number of bytes that may be stored at s->fill without any
// check, at least OUTPUT_SLACK. Call it only when at least one byte will
// be written next (it may pass on the full blocks first), store the bytes
// and move s->fill past them with advance_fill.
inline std::size_t output_room(TextStream* s) {
  if (held_bytes(s) >= s->capacity) flush_blocks(s);
  return s->buf_size - held_bytes(s);
}

// Writes the bytes of a zero-terminated text through write_byte.
void write_text(TextStream* s, const char* text);

// Standard output and the error stream; they exist for the whole run.
TextStream* standard_output();
TextStream* standard_error();

// Opens an existing file for reading; null when it does not exist, is not a
// regular readable file (a directory, say), or cannot be opened.
TextStream* open_text_input(const char* name);

// True when something exists at the path (readable or not).
bool file_exists(const char* name);

// True when the path names the same file as the open input stream (same
// file identity, however the path is spelt).
bool same_file(const TextStream* input, const char* name);

// True when standard output is open on the same file on a disk as the
// open input stream (">> input", say).
bool standard_output_is(const TextStream* input);

// Creates or empties the file and opens it for writing; null on failure.
TextStream* open_text_output(const char* name);

// Makes the next rewind_input possible on an input that cannot be set back
// by seeking (a pipe, a FIFO, a terminal): from now on it keeps what it
// delivers, in memory up to KEPT_IN_MEMORY bytes and in an unnamed
// temporary file beyond. Does nothing for a file on disk or a memory
// stream. A failure to keep ends the input there as a read failure.
void keep_input_for_rewind(TextStream* s);

// Positions the input at its first byte and clears its end condition. An
// input that keeps what it reads delivers those bytes again, then goes on
// from where the reading stopped.
void rewind_input(TextStream* s);

// Writes out and closes the input and output files the run opened.
// Standard output and the error stream stay open.
void close_all_files();

// Failures met on the run's input and output files, kept after
// close_all_files: a failed read of the input, and a failed write or close
// of the output file.
bool input_file_read_failed();
bool output_file_write_failed();

// Writes out what standard output holds; false when any write to it has
// failed during the run.
bool flush_standard_output();

// A handler for a failed write to any stream but the error stream, given
// the stream; it ends the run and does not return. Without one, a failure
// is only recorded (write_failed) and later bytes are dropped.
using WriteFailureHandler = void (*)(const TextStream* s);
void set_write_failure_handler(WriteFailureHandler handler);

// Ends the run: writes out the standard streams, closes every open file
// (writing its buffer first) and ends the process with the exit code.
[[noreturn]] void end_run(int exit_code);

// For the keyboard interrupt's handler, before it ends the run: writes out
// the complete OUTPUT_BLOCKs that the output streams on disk files hold
// beyond what one block's buffer would still hold, and nothing else; after
// it the run writes nothing more. A group handed off to the writer thread
// comes first: the handler waits for the write in progress, or writes the
// group itself if the thread had not begun it. Uses only write(2) or
// WriteFile, atomics and a short sleep. Returns
// true when the handler may end the process now. When the run is passing
// bytes on, the interrupt waits for it: with may_wait false (a handler on
// the run's own thread) it returns false at once, the handler returns, and
// the run raises the interrupt again as soon as what the streams hold is
// whole; with may_wait true (a handler on a thread of its own) it waits for
// that moment.
bool write_complete_blocks_on_interrupt(bool may_wait);

// Test seam: the steps of changing what an output stream on a disk file
// holds, in order (a hand-off to the writer thread goes through the same
// steps: PASSED is the group handed off). A hook set here is called at each, with whole true when
// everything held is passed on (a flush, a close), false for the complete
// blocks only. The interrupt tests raise the interrupt there. Storing
// bytes in the buffer and moving fill past them has no such step: the
// handler sees the bytes before fill, and fill moves in one store.
enum WriteStep {
  WRITE_STEP_BEGIN = 0,     // nothing done yet
  WRITE_STEP_CLAIMED = 1,   // the interrupt's handler now waits
  WRITE_STEP_PASSED = 2,    // the bytes are passed on
  WRITE_STEP_MOVED = 3,     // the rest is at the front (blocks only)
  WRITE_STEP_FILLED = 4,    // fill is moved back
  WRITE_STEP_RELEASED = 5,  // the handler may act again
  // On the writer thread of a disk file (whole false), for each group
  // handed off; the run may be anywhere meanwhile.
  WRITE_STEP_GROUP_WOKEN = 6,   // not begun: the handler may still take it
  WRITE_STEP_GROUP_WRITING = 7  // begun: the handler waits for its end
};
using WriteStepHook = void (*)(int step, bool whole);
void set_write_step_hook(WriteStepHook hook);

// Test seams: streams over memory. The input stream reads
// [data, data + size), which must outlive it; the output stream appends to
// *sink whenever its buffer is passed on (when full, on flush_stream and on
// close). Both follow the same text rules as files.
TextStream* open_memory_input(const unsigned char* data, std::size_t size);
// The same, but like a pipe: rewind_input works only after
// keep_input_for_rewind.
TextStream* open_memory_pipe(const unsigned char* data, std::size_t size);
TextStream* open_memory_output(std::string* sink);
// The same with small buffers, for the fuzz targets, so that short inputs
// cross many buffer edges: the input takes buf_size bytes (at least 1) at a
// time; the output passes on blocks of block bytes once capacity bytes (a
// multiple of block) are held, and has slack bytes of room beyond (at
// least 2).
TextStream* open_memory_input_sized(const unsigned char* data,
                                    std::size_t size, std::size_t buf_size);
TextStream* open_memory_output_sized(std::string* sink, std::size_t block,
                                     std::size_t capacity, std::size_t slack);
void close_memory_stream(TextStream* s);  // flushes an output, then frees

#endif
