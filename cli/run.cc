// The run: its state in one record, the files it opens, the messages, and
// its end. The run alone ends the process (end_run and its kin below):
// io/ gives every read, write, open and wait back with a status.

#include "cli/run.h"

#include "cli/arg_scan.h"
#include "cli/exit_codes.h"
#include "cli/messages.h"
#include "cli/summary.h"
#include "io/console.h"
#include "io/kernel_switch.h"
#include "io/platform.h"
#include "io/stream_convert.h"
#include "zanver_private.h"

namespace {

constexpr int KEY_ENTER = 13;

// The run's state, a local of run() passed to whatever needs it.
struct Run {
  RunOptions options;
  bool assume_yes;
  bool verbose;
  const char* input_name;
  const char* output_name;  // null: the text goes to standard output
  InputStream* in;
  OutputStream* out_file;  // the output file, once open
  OutputStream* std_out;   // standard output, once open
  OutputStream* out;       // where the text goes: one of the two
  RunStepHook hook;
  Pager pager;
  RunSummary summary;
  // The error stream, over a buffer of its own: a message can always be
  // written, even when memory has run out.
  OutputStream err;
  unsigned char err_buf[ERROR_BUFFER];
};

// The code the output is written in: the target of a conversion (UTF-8
// for -w), the detected code of a copy (NONE when nothing was detected).
int output_code(int direction, InputKind kind) {
  switch (direction) {
    case ZANVER_BIG5_TO_SJIS:
    case ZANVER_UTF8_TO_SJIS: return SJIS;
    case ZANVER_SJIS_TO_BIG5:
    case ZANVER_UTF8_TO_BIG5: return BIG5;
    case ZANVER_BIG5_TO_UTF8:
    case ZANVER_SJIS_TO_UTF8: return ZANVER_SCREEN_UTF8;
    default: return kind;
  }
}

// True when the pager shows the output a screenful at a time.
bool pages(const RunOptions& options) {
  return options.pause == 1 && options.output_arg == 0;
}

// --- The end. Every path of the run ends in one of these three.

// Ends the run: passes on what standard output and the error stream hold,
// closes the files still open (passing on what the output file holds) and
// ends the process with the exit code.
[[noreturn]] void end_run(Run* r, int exit_code) {
  int ignored = 0;
  if (r->std_out != nullptr) output_finish(r->std_out);
  output_finish(&r->err);
  input_close(r->in, &ignored);
  output_close(r->out_file, &ignored);
  platform_exit(exit_code);
}

// Writes the complete 1024-byte blocks of the output given so far that
// are not written yet, and nothing else.
void write_whole_blocks(Run* r) {
  if (r->out_file != nullptr) output_write_whole_blocks(r->out_file);
  if (r->std_out != nullptr) output_write_whole_blocks(r->std_out);
}

// The end of a run the interrupt met: of the output only its complete
// blocks so far, nothing said, exit code 1.
[[noreturn]] void end_interrupted(Run* r) {
  write_whole_blocks(r);
  restore_console();
  platform_exit(EXIT_NO_INPUT);
}

// --- Messages.

// Whether a failure is said: unless -y, and always with -v.
bool says_failures(const Run& r) { return !r.assume_yes || r.verbose; }

// Writes "<text>'<name>'\n" (without the name when it is null) to the
// error stream, unless -y was given without -v; with -v, the system's
// reason for the failure (error) before the line end.
void say_failure(Run* r, const char* text, const char* name, int error) {
  if (!says_failures(*r)) return;
  OutputStream* err = &r->err;
  write_text(err, text);
  if (name != nullptr) {
    write_text(err, MSG_QUOTE);
    write_text(err, name);
    write_text(err, MSG_QUOTE);
  }
  if (r->verbose && error != 0) {
    char reason[256];
    platform_error_text(error, reason, sizeof reason);
    write_text(err, MSG_REASON);
    write_text(err, reason);
  }
  write_text(err, MSG_LINE_END);
}

// Memory ran out: "out of memory" (unless -y without -v), the complete
// blocks of the output so far, and the exit code.
[[noreturn]] void end_out_of_memory(Run* r, int exit_code) {
  if (says_failures(*r)) write_text(&r->err, MSG_OUT_OF_MEMORY);
  write_whole_blocks(r);
  output_finish(&r->err);
  platform_exit(exit_code);
}

// A failed write: "can't write" with the output file's name as typed, or
// of standard output, and exit code 3.
[[noreturn]] void end_write_failed(Run* r, int error) {
  if (r->output_name != nullptr) {
    say_failure(r, MSG_CANT_WRITE, r->output_name, error);
  } else {
    say_failure(r, MSG_CANT_WRITE_STDOUT, nullptr, error);
  }
  end_run(r, EXIT_NO_OUTPUT);
}

// A failed write ends the run as soon as the stream that met it has
// returned: going on would convert the rest of the input into nothing. So
// does the interrupt, met on either stream.
void end_if_stopped(Run* r) {
  const int status = output_status(r->out);
  if (status == IO_FAILED) end_write_failed(r, output_error(r->out));
  if (status == IO_INTERRUPTED || input_status(r->in) == IO_INTERRUPTED) {
    end_interrupted(r);
  }
}

// --- Opening.

void on_step(void* context, int step) {
  const Run* r = static_cast<const Run*>(context);
  const OutputStream* o = r->out_file != nullptr ? r->out_file : r->std_out;
  r->hook(step, o != nullptr ? output_given(o) : 0,
          o != nullptr ? output_written(o) : 0);
}

StepHook step_hook(Run* r) {
  return StepHook{r->hook != nullptr ? on_step : nullptr, r};
}

OutputStream* open_standard_output(Run* r) {
  if (r->std_out == nullptr) {
    r->std_out = output_open_standard_output();
    if (r->std_out == nullptr) end_out_of_memory(r, EXIT_NO_OUTPUT);
    output_set_step(r->std_out, step_hook(r));
  }
  return r->std_out;
}

// Asks before an existing output file is emptied; ends the run on no.
void ask_overwrite(Run* r, const char* name) {
  OutputStream* err = &r->err;
  write_text(err, MSG_QUOTE);
  write_text(err, name);
  write_text(err, MSG_QUOTE);
  write_text(err, MSG_OVERWRITE_QUESTION);
  // Seen before the wait, whatever the error stream is connected to.
  output_flush(err);
  int key = 0;
  if (read_key(&key) == IO_INTERRUPTED) end_interrupted(r);
  key &= 0xFF;
  if (key == 'Y' || key == 'y' || key == KEY_ENTER) {
    write_text(err, MSG_ANSWER_YES);
    return;
  }
  write_text(err, MSG_ANSWER_NO);
  end_run(r, EXIT_DECLINED);
}

// The input file named on the command line.
void open_input(Run* r) {
  int error = 0;
  const IoStatus status = input_open_file(r->input_name, &r->in, &error);
  if (status == IO_INTERRUPTED) end_interrupted(r);
  if (status == IO_FAILED) {
    if (error == IO_NO_MEMORY) end_out_of_memory(r, EXIT_NO_INPUT);
    say_failure(r, MSG_CANT_FIND, r->input_name, error);
    end_run(r, EXIT_NO_INPUT);
  }
  input_set_step(r->in, step_hook(r));
}

// The output file named on the command line, opened after the question.
// Naming the input file itself (by any path) counts as an output that can't
// be opened: emptying it would destroy the input before it is read.
void open_output_file(Run* r) {
  const char* name = r->output_name;
  if (file_exists(name) && !r->assume_yes) ask_overwrite(r, name);
  if (input_same_file(r->in, name)) {
    say_failure(r, MSG_CANT_OPEN, name, 0);
    end_run(r, EXIT_NO_OUTPUT);
  }
  int error = 0;
  const IoStatus status = output_open_file(name, &r->out_file, &error);
  if (status == IO_INTERRUPTED) end_interrupted(r);
  if (status == IO_FAILED) {
    if (error == IO_NO_MEMORY) end_out_of_memory(r, EXIT_NO_OUTPUT);
    say_failure(r, MSG_CANT_OPEN, name, error);
    end_run(r, EXIT_NO_OUTPUT);
  }
  output_set_step(r->out_file, step_hook(r));
}

// Writes the usage text (-h, -?, no input file), the help (--help) or the
// version line (--version) to standard output and ends the run (exit code
// 0, or 3 and "can't write standard output" when it can't be written).
[[noreturn]] void print_usage(Run* r, ScanResult scanned) {
  OutputStream* out = open_standard_output(r);
  if (scanned == SCAN_HELP_NOW) {
    for (const char* line : HELP_LINES) write_text(out, line);
  } else if (scanned == SCAN_VERSION_NOW) {
    write_text(out, USAGE_LINES[0]);
  } else {
    for (const char* line : USAGE_LINES) write_text(out, line);
  }
  if (output_finish(out) == IO_FAILED) end_write_failed(r, output_error(out));
  end_run(r, EXIT_DONE);
}

// --- The run's middle: detection and conversion.

// Only the analysing modes use the answer, and only they read the input
// twice: a pipe or the like keeps what the detection reads for that.
// UTF-16 and the like are settled by the first bytes as stored, which are
// read again as they are, without the reading rules. The kind found.
InputKind detect(Run* r) {
  RunSummary& s = r->summary;
  bool no_memory = false;
  const bool as_stored = detect_as_stored(r->in, &s.found, s.first, &no_memory);
  if (no_memory) end_out_of_memory(r, EXIT_NO_INPUT);
  end_if_stopped(r);
  if (as_stored) {
    input_read_as_stored(r->in);
    return NONE;
  }
  // Bytes that every converter writes alike go out at once, unless the
  // pager must count them. Into UTF-8 that is ASCII alone, which the
  // stream does not tell apart: with -w everything waits for the rewind.
  const bool direct = !pages(r->options) && r->options.write_utf8 == 0;
  input_keep_for_rewind(r->in, direct ? r->out : nullptr);
  const InputKind kind = detect_code(r->in, &s.found, &no_memory);
  if (no_memory) end_out_of_memory(r, EXIT_NO_INPUT);
  end_if_stopped(r);
  input_rewind(r->in);
  return kind;
}

// The direction of the conversion, after the detection in the analysing
// modes; the screen is told the code the output is written in.
int direction_of_run(Run* r) {
  const InputKind kind = r->options.mode <= ANALYSE_TO_BIG5 ? detect(r) : NONE;
  // The library's table copies what the UTF-16 test found as stored.
  const int direction = choose_direction(
      r->options.mode, r->options.write_utf8 != 0, r->summary.found);
  output_show_as(r->out, output_code(direction, kind));
  return direction;
}

// The end of a run that converted everything it read: the output passed
// on and closed, the input closed, each failure said, "Converted OK !!"
// for an output file. An interrupt that comes once the last write has
// written everything leaves the output complete: the run ends with 0.
[[noreturn]] void finish(Run* r, int direction) {
  if (output_finish(r->out) == IO_INTERRUPTED) end_interrupted(r);
  int out_error = 0;
  IoStatus out_status = static_cast<IoStatus>(output_status(r->out));
  out_error = output_error(r->out);
  if (r->out_file != nullptr) {
    // A write that fails as the output file is closed counts as one
    // during the run.
    out_status = output_close(r->out_file, &out_error);
    r->out_file = nullptr;
  }
  int in_error = 0;
  const IoStatus in_status = input_close(r->in, &in_error);
  r->in = nullptr;
  if (r->output_name != nullptr && out_status != IO_DONE) {
    end_write_failed(r, out_error);
  }
  if (in_status == IO_FAILED) {
    say_failure(r, MSG_CANT_READ, r->input_name, in_error);
    end_run(r, EXIT_NO_INPUT);
  }
  if (r->output_name == nullptr && out_status != IO_DONE) {
    end_write_failed(r, out_error);
  }
  // -v: what was done, once the run has done it (also with -y).
  if (r->verbose) {
    RunSummary& s = r->summary;
    s.mode = r->options.mode;
    s.direction = direction;
    s.space_subst = r->options.space_subst != 0;
    SummaryLine line;
    summary_line(s, &line);
    write_text(&r->err, line.text);
  }
  if (r->output_name != nullptr && !r->assume_yes) {
    write_text(&r->err, MSG_CONVERTED_OK);
  }
  end_run(r, EXIT_DONE);
}

}  // namespace

int convert_text(int direction, const RunOptions& options, InputStream* in,
                 OutputStream* out, zanver_counts* counts, Pager* pager) {
  // The input stream has applied the reading rules already (but for
  // ZANVER_COPY_AS_STORED, which writes no CR LF either).
  unsigned flags = ZANVER_CRLF_OUTPUT | kernel_flag();
  if (counts == nullptr) flags |= ZANVER_NO_COUNTS;
  if (options.user_chars != 0) flags |= ZANVER_USER_CHARS;
  if (options.space_subst != 0) flags |= ZANVER_FULLWIDTH_SPACE;
  zanver_converter* converter = nullptr;
  if (zanver_converter_open(&converter,
                            static_cast<zanver_direction>(direction),
                            flags) != ZANVER_OK) {
    return CONVERT_NO_MEMORY;
  }
  Pager unused = {};
  if (pager == nullptr) pager = &unused;
  pager_setup(pager, converter, pager != &unused && pages(options), out);
  // All on the run's thread: with the block loops at their speed, threads
  // to convert cost more processor time than they save wall time
  // (bench/README.md, "Only the threads that pay").
  convert_stream(converter, in, out, pager_prompt, pager);
  if (counts != nullptr) {
    zanver_converter_counts(converter, counts, sizeof *counts);
  }
  zanver_converter_close(converter);
  return pager->end != PAGER_GOES_ON ? CONVERT_PAGER_END : CONVERT_DONE;
}

int choose_direction(int mode, bool write_utf8, const zanver_detection& found) {
  static_assert(int{ANALYSE} == int{ZANVER_MODE_ANALYSE} &&
                    int{TO_BIG5} == int{ZANVER_MODE_TO_BIG5} &&
                    int{UTF8_TO_BIG5} == int{ZANVER_MODE_UTF8_TO_BIG5},
                "the run's modes are the library's");
  // Never refused: the scan gives a mode of the library's, and the
  // detection a code.
  zanver_direction direction = ZANVER_COPY;
  zanver_direction_for_mode(&found, static_cast<zanver_mode>(mode),
                            write_utf8 ? ZANVER_WRITE_UTF8 : 0u, &direction);
  return direction;
}

void run(int argc, const char* const* argv, RunStepHook hook) {
  Run r = {};
  r.hook = hook;
  // Before anything else: a closed standard input must not become the
  // input file, whose bytes would then answer the questions.
  const bool streams_open = open_missing_standard_streams();
  output_init_standard_error(&r.err, r.err_buf);
  // The arguments are not scanned yet, so even -y does not keep this quiet.
  if (!streams_open) {
    write_text(&r.err, MSG_CANT_OPEN_STD_STREAMS);
    end_run(&r, EXIT_NO_INPUT);
  }
  install_interrupt_handler();

  const ScanResult scanned =
      scan_arguments(argc, argv, host_slash_rule(), &r.options);
  r.assume_yes = r.options.assume_yes != 0;
  r.verbose = r.options.verbose != 0;
  if (scanned != SCAN_GO_ON || r.options.input_arg == 0)
    print_usage(&r, scanned);
  r.input_name = argv[r.options.input_arg];
  open_input(&r);
  if (r.options.output_arg != 0) {
    r.output_name = argv[r.options.output_arg];
    open_output_file(&r);
    r.out = r.out_file;
  } else {
    r.out = open_standard_output(&r);
    if (input_is_standard_output(r.in)) {
      // Written onto itself, the input would grow as fast as it is read.
      say_failure(&r, MSG_STDOUT_IS_INPUT, r.input_name, 0);
      end_run(&r, EXIT_NO_OUTPUT);
    }
  }

  const int direction = direction_of_run(&r);
  const int ended =
      convert_text(direction, r.options, r.in, r.out,
                   r.verbose ? &r.summary.counts : nullptr, &r.pager);
  if (ended == CONVERT_NO_MEMORY) end_out_of_memory(&r, EXIT_NO_OUTPUT);
  if (ended == CONVERT_PAGER_END) {
    if (r.pager.end == PAGER_INTERRUPTED) end_interrupted(&r);
    end_run(&r, EXIT_PAGER_QUIT);
  }
  end_if_stopped(&r);
  // The bytes a pipe wrote at once are characters of one byte each.
  r.summary.counts.characters += input_direct_taken(r.in);
  finish(&r, direction);
}
