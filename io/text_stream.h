#ifndef ZANVER_IO_TEXT_STREAM_H
#define ZANVER_IO_TEXT_STREAM_H

// Byte streams in MS-DOS text mode, over binary-mode files.
//
// Reading drops every CR (0x0D) and ends the input at the first 0x1A.
// Writing turns every LF (0x0A) into CR LF; no other byte is changed.
// These rules are applied here, in portable code, whatever the host's own
// file streams do.

#include <cstddef>
#include <cstdint>
#include <string>

constexpr int END_OF_INPUT = -1;

enum StreamKind {
  STREAM_FILE = 0,     // a named file, or standard output sent to a file/pipe
  STREAM_CONSOLE = 1,  // a terminal: everything is on screen at once
  STREAM_MEMORY = 2    // a test seam: input from, or output to, memory
};

// The unit of output that an interrupt leaves: only whole blocks of this
// many bytes of the output so far are written (io/DESIGN.md).
constexpr std::size_t OUTPUT_BLOCK = 1024;
// What an output stream on anything but a console (a file, a pipe, a
// device) holds before it passes its bytes on, in one write of exactly
// this many bytes (what the converters wrote beyond stays held). A console
// is given each line at once instead.
constexpr std::size_t OUTPUT_GROUP = 256 * OUTPUT_BLOCK;
// Room an output buffer has beyond its capacity, so that the converters can
// write a run of bytes without a check per byte (see output_room). What is
// held there is passed on with the next full group, never on its own.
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

struct TextStream {
  int kind;              // StreamKind
  std::intptr_t handle;  // platform handle; -1 for memory streams
  const char* name;  // the name as typed, for messages; null for std streams

  // Input: bytes [next, limit) of buf are ready, CRs already dropped.
  unsigned char* next;
  unsigned char* limit;
  bool at_stop;      // a 0x1A or the physical end was met: no more fills
  bool read_failed;  // a read from the file failed (reported by the run)

  // Output: bytes [buf, fill) are held. Once capacity bytes are held, the
  // next byte written first passes on the whole units of `block` bytes held
  // (capacity is a multiple of it: one write of exactly capacity bytes but
  // in tests); fill may run up to buf_size (capacity + OUTPUT_SLACK) in
  // between.
  unsigned char* fill;
  std::size_t capacity;
  std::size_t block;  // the unit passed on: capacity but in tests
  // A write failed: later bytes are dropped, and whoever writes to the
  // stream stops there; the run reports it.
  bool write_failed;
  unsigned long long written;  // bytes passed on so far

  unsigned char* buf;
  std::size_t buf_size;

  // An input that cannot be rewound by seeking keeps, after
  // keep_input_for_rewind and up to rewind_input, the bytes it delivers
  // (CRs already dropped) from the first one that the converters read
  // differently: the first KEPT_IN_MEMORY bytes in kept, the rest in the
  // temporary file spill. The bytes before that one go straight to
  // `direct` as the copy writes them (when it is not null) and are not
  // kept. After rewind_input the kept bytes are delivered again (replay)
  // before the reads go on from the file.
  bool keeping;
  bool keep_failed;           // keeping failed: the input ends after the replay
  struct TextStream* direct;  // where the bytes before the first kept go
  unsigned long long direct_taken;  // how many of them went there
  int replay;                       // ReplayStage
  bool source_stopped;  // the file had met its stop before the rewind
  unsigned char* kept;
  std::size_t kept_size;
  std::size_t kept_pos;           // replay position in kept
  std::intptr_t spill;            // platform handle, or -1
  unsigned long long spill_size;  // bytes of spill that hold kept bytes
  unsigned long long spill_pos;   // replay position in spill

  // An input whose first bytes were read as stored by peek_stored_start:
  // they wait at buf + stored_pos (stored_held of them) for the next read,
  // which delivers them as if it had read them; stored_ended: the input
  // ended among them. as_stored: the reads apply no reading rules.
  bool as_stored;
  bool stored_ended;
  std::size_t stored_held;
  std::size_t stored_pos;

  // Memory input source, or memory output sink.
  const unsigned char* mem_data;
  std::size_t mem_size;
  std::size_t mem_pos;
  bool mem_no_seek;  // a memory input that acts as a pipe
  std::string* mem_sink;
};

// Slow paths of the inline operations below.
int refill_and_read(TextStream* s);
void flush_stream(TextStream* s);  // passes on everything held
void flush_blocks(TextStream* s);  // passes on the complete blocks held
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

inline void put_raw_byte(TextStream* s, unsigned char b) {
  if (held_bytes(s) >= s->capacity) flush_blocks(s);
  *s->fill++ = b;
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
// and move s->fill past them.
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
// delivers from the first byte 0x81..0xFF but 0xA0 on (the bytes before it
// are the same in every converter), in memory up to KEPT_IN_MEMORY bytes
// and in an unnamed temporary file beyond. The bytes before that one are
// written to direct at once, as the copy writes them, and the rewind does
// not deliver them again; with direct null they are kept too. Does nothing
// for a file on disk or a memory stream that can seek. A failure to keep
// ends the input at the last byte kept, as a read failure: after the
// rewind the kept bytes are delivered, then the end.
void keep_input_for_rewind(TextStream* s, TextStream* direct);

// Reads the input's first bytes as they are stored, before the reading
// rules, up to INPUT_BLOCK of them (fewer only when the input ends), and
// gives them in *size at the pointer returned; they stay to be read again:
// the next reads deliver them first. Only before anything else is read.
const unsigned char* peek_stored_start(TextStream* s, std::size_t* size);

// From now on the reads of s apply no reading rules: every byte as stored,
// CRs and 0x1A too (for a copy byte for byte; not with keeping).
void read_as_stored(TextStream* s);

// Unit of write_through's writes: whole pages, and whole OUTPUT_BLOCKs.
constexpr std::size_t WRITE_THROUGH_UNIT = 4 * OUTPUT_BLOCK;
// Gives the bytes [p, p + n) to out as they stand: through its buffer
// when they are few, else written at once from where they are together
// with what out holds, in whole units of WRITE_THROUGH_UNIT (the rest,
// less than a unit, is held). False once a write to out has failed.
bool write_through(TextStream* out, const unsigned char* p, std::size_t n);

// Writes the bytes [p, p + n) to out as the copy writes them: every LF as
// CR LF, every other byte unchanged (on a console, each line at once). (A
// copy byte for byte is the converter's, ZANVER_COPY_AS_STORED.)
void write_copied(TextStream* out, const unsigned char* p, std::size_t n);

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

// Ends the run: writes out the standard streams, closes every open file
// (writing its buffer first) and ends the process with the exit code.
[[noreturn]] void end_run(int exit_code);

// The keyboard interrupt (io/interrupt.cc). The handler only records it;
// the run's thread meets it at its next read, write or wait (a read or a
// write that the signal breaks gives up), or at its next step, writes the
// complete OUTPUT_BLOCKs of its output so far and nothing else, and ends
// with exit code 1.
void note_interrupt();     // for the handler: async-signal-safe
bool interrupt_pending();  // async-signal-safe
[[noreturn]] void end_on_interrupt();
inline void check_interrupt() {
  if (interrupt_pending()) end_on_interrupt();
}

// Test seam: the steps of the run's thread at which it meets an interrupt
// (check_interrupt). A hook set here is called at each, on the run's
// thread, with the bytes of output given so far (written and held) and
// written so far, of the output file, else of standard output; the
// interrupt tests raise the interrupt there.
enum RunStep {
  STEP_READ = 0,    // a block of input is read
  STEP_WRITTEN = 1  // a group of output is written
};
using RunStepHook = void (*)(int step, unsigned long long given,
                             unsigned long long written);
void set_run_step_hook(RunStepHook hook);
// Calls the hook, then check_interrupt.
void run_step(int step);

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
TextStream* open_memory_input_sized(const unsigned char* data, std::size_t size,
                                    std::size_t buf_size);
TextStream* open_memory_output_sized(std::string* sink, std::size_t block,
                                     std::size_t capacity, std::size_t slack);
void close_memory_stream(TextStream* s);  // flushes an output, then frees

#endif
