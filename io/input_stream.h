#ifndef ZANVER_IO_INPUT_STREAM_H
#define ZANVER_IO_INPUT_STREAM_H

// The input stream: bytes in MS-DOS text mode over a binary source.
// Reading drops every CR (0x0D) and ends the input at the first 0x1A,
// in portable code, whatever the host's own file streams do. The stream
// owns its source (a handle or memory), its keeper (what an input that
// can't be set back by seeking keeps for its rewind) and its peek (the
// first bytes as stored). A failed or interrupted read is its status,
// which the caller reads; the input then ends.
//
// The fields are the stream's own and its inline operations'; everything
// else goes through the functions below.

#include <cstddef>

#include "io/io_status.h"
#include "io/output_stream.h"
#include "io/platform.h"

constexpr int END_OF_INPUT = -1;

// Bytes taken from an input file per read, and from a pipe while it keeps
// what it reads for the rewind (a pipe is read otherwise in pieces of its
// whole buffer, input_open_file); not observable.
constexpr std::size_t INPUT_BLOCK = 64 * 1024;
// What an input that cannot be set back to its start (a pipe, a FIFO, a
// terminal) keeps in memory of the bytes read before input_rewind; the
// rest goes to an unnamed temporary file.
constexpr std::size_t KEPT_IN_MEMORY = 4 * INPUT_BLOCK;

// Where the reads of an input that keeps what it reads come from.
enum ReplayStage {
  REPLAY_NONE = 0,    // from the source itself
  REPLAY_MEMORY = 1,  // from the bytes kept in memory
  REPLAY_SPILL = 2    // from the temporary file
};

// Where the bytes come from.
struct InputSource {
  PlatformHandle handle;  // NO_HANDLE for memory
  const unsigned char* data;
  std::size_t size;
  std::size_t pos;
  bool no_seek;  // a memory input that acts as a pipe
};

// An input that cannot be rewound by seeking keeps, after
// input_keep_for_rewind and up to input_rewind, the bytes it delivers
// (CRs already dropped) from the first one that the converters read
// differently: the first KEPT_IN_MEMORY bytes in kept, the rest in the
// temporary file spill. The bytes before that one go straight to
// `direct` as the copy writes them (when it is not null) and are not
// kept. After input_rewind the kept bytes are delivered again (replay)
// before the reads go on from the source.
struct InputKeeper {
  bool keeping;
  bool failed;           // keeping failed: the input ends after the replay
  OutputStream* direct;  // where the bytes before the first kept go
  unsigned long long direct_taken;  // how many of them went there
  int replay;                       // ReplayStage
  bool source_stopped;  // the source had met its stop before the rewind
  unsigned char* kept;
  std::size_t kept_size;
  std::size_t kept_pos;           // replay position in kept
  PlatformHandle spill;           // or NO_HANDLE
  unsigned long long spill_size;  // bytes of spill that hold kept bytes
  unsigned long long spill_pos;   // replay position in spill
};

// The first bytes as stored, read by input_peek_stored_start: they wait
// at buf + pos (held of them) for the next read, which delivers them as
// if it had read them; ended: the input ended among them. as_stored: the
// reads apply no reading rules.
struct InputPeek {
  bool as_stored;
  bool ended;
  std::size_t held;
  std::size_t pos;
};

struct InputStream {
  // Bytes [next, limit) of buf are ready, CRs already dropped.
  unsigned char* next;
  unsigned char* limit;
  bool at_stop;  // a 0x1A, the end, a failure or the interrupt: no more fills
  int status;    // IoStatus: how reading ended, if it did otherwise
  int error;     // with IO_FAILED
  bool meets_interrupt;  // looks at the interrupt after every read
  StepHook step;
  unsigned char* buf;
  std::size_t buf_size;
  InputSource source;
  InputKeeper keeper;
  InputPeek peek;
};

// Slow path of the inline operations below.
int refill_and_read(InputStream* s);

// The next byte under the reading rules, 0..255, or END_OF_INPUT.
inline int read_byte(InputStream* s) {
  if (s->next < s->limit) return *s->next++;
  return refill_and_read(s);
}

// Makes bytes ready without taking any; false at the end of the input.
inline bool input_ready(InputStream* s) {
  if (s->next < s->limit) return true;
  if (refill_and_read(s) == END_OF_INPUT) return false;
  --s->next;  // the byte just read is still in the buffer: put it back
  return true;
}

// The next byte under the reading rules, left to be read again, or
// END_OF_INPUT.
inline int peek_byte(InputStream* s) {
  const int b = read_byte(s);
  if (b != END_OF_INPUT) --s->next;
  return b;
}

// The bytes ready (after input_ready): *n of them at the pointer returned.
inline const unsigned char* input_window(const InputStream* s, std::size_t* n) {
  *n = static_cast<std::size_t>(s->limit - s->next);
  return s->next;
}
// Takes n of the bytes ready.
inline void input_take(InputStream* s, std::size_t n) { s->next += n; }

// Opens an existing file for reading: IO_DONE and *in; IO_FAILED (*error
// the system's, or IO_NO_MEMORY) when it does not exist, is not a regular
// readable file (a directory, say), cannot be opened or memory runs out;
// IO_INTERRUPTED.
IoStatus input_open_file(const char* name, InputStream** in, int* error);

// Test seams: streams over memory, which must outlive them. The sized
// ones take buf_size bytes (at least 1) at a time, so that short inputs
// cross many buffer edges (and a pipe's buffer can be as large as the
// run's for a pipe); the pipe one can be rewound only after
// input_keep_for_rewind.
InputStream* input_open_memory(const unsigned char* data, std::size_t size);
InputStream* input_open_memory_pipe(const unsigned char* data, std::size_t size,
                                    std::size_t buf_size);
InputStream* input_open_memory_sized(const unsigned char* data,
                                     std::size_t size, std::size_t buf_size);

// How the reading ended so far (IoStatus), and the error number.
int input_status(const InputStream* s);
int input_error(const InputStream* s);
// A hook called after every read of a block (STEP_READ), before the
// interrupt is looked at.
void input_set_step(InputStream* s, StepHook step);

// True when something exists at the path (readable or not).
bool file_exists(const char* name);
// True when the path names the same file as the input (same file
// identity, however the path is spelt).
bool input_same_file(const InputStream* s, const char* name);
// True when standard output is open on the same file on a disk as the
// input (">> input", say).
bool input_is_standard_output(const InputStream* s);

// Makes the next input_rewind possible on an input that cannot be set back
// by seeking (a pipe, a FIFO, a terminal): from now on it keeps what it
// delivers from the first byte 0x81..0xFF but 0xA0 on (the bytes before it
// are the same in every converter; on a screen that shows characters,
// from the first byte that is not ASCII), in memory up to KEPT_IN_MEMORY
// bytes and in an unnamed temporary file beyond. The bytes before that
// one are written to direct at once, as the copy writes them, and the
// rewind does not deliver them again; with direct null they are kept too.
// Does nothing for a file on disk or a memory stream that can seek. A
// failure to keep ends the input at the last byte kept, as a read
// failure: after the rewind the kept bytes are delivered, then the end.
void input_keep_for_rewind(InputStream* s, OutputStream* direct);
// The bytes that went to the direct output.
unsigned long long input_direct_taken(const InputStream* s);
// Test seam: true once part of what the input keeps is in the temporary
// file.
bool input_keeps_in_a_file(const InputStream* s);

// Reads the input's first bytes as they are stored, before the reading
// rules, up to INPUT_BLOCK of them (fewer only when the input ends), and
// gives them in *size at the pointer returned; they stay to be read again:
// the next reads deliver them first. Only before anything else is read.
const unsigned char* input_peek_stored_start(InputStream* s, std::size_t* size);
// From now on the reads apply no reading rules: every byte as stored,
// CRs and 0x1A too (for a copy byte for byte; not with keeping).
void input_read_as_stored(InputStream* s);

// Positions the input at its first byte and clears its end condition. An
// input that keeps what it reads delivers those bytes again, then goes on
// from where the reading stopped.
void input_rewind(InputStream* s);

// Closes and frees the stream: its status, or IO_FAILED when the close
// fails (*error). Null does nothing.
IoStatus input_close(InputStream* s, int* error);

#endif
