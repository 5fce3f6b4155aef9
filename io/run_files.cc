// The files the run opens, the standard streams, the failures met on
// them, and the run's end.

#include "io/platform.h"
#include "io/stream_parts.h"
#include "io/text_stream.h"

namespace {

// The buffers asked for a pipe the run reads (its writer may run 1 MiB
// ahead of the run's 64 KiB reads) and one it writes (one group: a write
// of a group need not wait for the reader at every 64 KiB).
constexpr int INPUT_PIPE = 1 << 20;
constexpr int OUTPUT_PIPE = static_cast<int>(OUTPUT_GROUP);

// The run opens at most one input file and one output file; memory streams
// are the tests' and are not listed here.
TextStream* g_input_file = nullptr;
TextStream* g_output_file = nullptr;
TextStream* g_stdout = nullptr;
TextStream* g_stderr = nullptr;
bool g_input_read_failed = false;
bool g_output_write_failed = false;

TextStream* std_stream(TextStream** slot, PlatformHandle h) {
  if (*slot == nullptr) {
    const bool console = platform_is_console(h);
    if (!console) platform_widen_pipe(h, OUTPUT_PIPE);
    const std::size_t capacity = console ? OUTPUT_BLOCK : OUTPUT_GROUP;
    *slot = new_stream(console ? STREAM_CONSOLE : STREAM_FILE, h, nullptr,
                       capacity + OUTPUT_SLACK, capacity);
    if (*slot == nullptr) platform_exit(1);
  }
  return *slot;
}

// Writes out the stream, takes it off the run's list, closes and frees it.
void close_file_stream(TextStream** slot, bool* failed) {
  TextStream* s = *slot;
  if (s == nullptr) return;
  if (held_bytes(s) > 0) pass_all_held(s);
  *slot = nullptr;
  const bool closed = platform_close(s->handle);
  if (s->read_failed || s->write_failed || !closed) *failed = true;
  free_stream(s);
}

}  // namespace

TextStream* run_output_file() { return g_output_file; }
TextStream* run_standard_output() { return g_stdout; }

TextStream* standard_output() {
  return std_stream(&g_stdout, platform_stdout());
}
TextStream* standard_error() {
  return std_stream(&g_stderr, platform_stderr());
}

TextStream* open_text_input(const char* name) {
  const PlatformHandle h = platform_open_read(name);
  if (h == INTERRUPTED_HANDLE) end_on_interrupt();
  if (h == NO_HANDLE) return nullptr;
  platform_widen_pipe(h, INPUT_PIPE);
  TextStream* s = new_stream(STREAM_FILE, h, name, INPUT_BLOCK, 0);
  if (s == nullptr) {
    platform_close(h);
    return nullptr;
  }
  g_input_file = s;
  return s;
}

TextStream* open_text_output(const char* name) {
  const PlatformHandle h = platform_open_write(name);
  if (h == INTERRUPTED_HANDLE) end_on_interrupt();
  if (h == NO_HANDLE) return nullptr;
  platform_widen_pipe(h, OUTPUT_PIPE);
  TextStream* s = new_stream(STREAM_FILE, h, name, OUTPUT_GROUP + OUTPUT_SLACK,
                             OUTPUT_GROUP);
  if (s == nullptr) {
    platform_close(h);
    return nullptr;
  }
  g_output_file = s;
  return s;
}

void close_all_files() {
  close_file_stream(&g_input_file, &g_input_read_failed);
  close_file_stream(&g_output_file, &g_output_write_failed);
}

bool input_file_read_failed() {
  return g_input_read_failed ||
         (g_input_file != nullptr && g_input_file->read_failed);
}

bool output_file_write_failed() {
  return g_output_write_failed ||
         (g_output_file != nullptr && g_output_file->write_failed);
}

bool flush_standard_output() {
  TextStream* s = standard_output();
  flush_stream(s);
  return !s->write_failed;
}

void end_run(int exit_code) {
  if (g_stdout != nullptr) flush_stream(g_stdout);
  if (g_stderr != nullptr) flush_stream(g_stderr);
  close_all_files();
  platform_exit(exit_code);
}
