#include "cli/run.h"

#include "cli/arg_scan.h"
#include "cli/exit_codes.h"
#include "cli/messages.h"
#include "cli/pager.h"
#include "cli/run_options.h"
#include "cli/summary.h"
#include "io/console.h"
#include "io/kernel_switch.h"
#include "io/screen_text.h"
#include "io/stream_convert.h"

namespace {

constexpr int KEY_ENTER = 13;

// Rows: ConvMode 1..5; columns: InputKind NONE, SJIS, BIG5.
const int DISPATCH[5][3] = {
    // ANALYSE
    {ZANVER_COPY, ZANVER_SJIS_TO_BIG5, ZANVER_BIG5_TO_SJIS},
    // ANALYSE_TO_SJIS
    {ZANVER_COPY, ZANVER_COPY, ZANVER_BIG5_TO_SJIS},
    // ANALYSE_TO_BIG5
    {ZANVER_COPY, ZANVER_SJIS_TO_BIG5, ZANVER_COPY},
    // TO_SJIS
    {ZANVER_BIG5_TO_SJIS, ZANVER_BIG5_TO_SJIS, ZANVER_BIG5_TO_SJIS},
    // TO_BIG5
    {ZANVER_SJIS_TO_BIG5, ZANVER_SJIS_TO_BIG5, ZANVER_SJIS_TO_BIG5},
};

// The code the output is written in: the target of a conversion, the
// detected code of a copy (NONE when nothing was detected).
int output_code(int direction, InputKind kind) {
  if (direction == ZANVER_BIG5_TO_SJIS) return SJIS;
  if (direction == ZANVER_SJIS_TO_BIG5) return BIG5;
  return kind;
}

// Writes "<text>'<name>'\n" to the error stream unless -y was given
// (assume_yes).
void report(bool assume_yes, const char* text, const char* name) {
  if (assume_yes) return;
  TextStream* err = standard_error();
  write_text(err, text);
  write_text(err, MSG_QUOTE);
  write_text(err, name);
  write_text(err, MSG_QUOTE);
  write_text(err, MSG_LINE_END);
}

// A failed write ends the run as soon as the stream that met it has
// returned: going on would convert the rest of the input into nothing.
// "can't write" names the output file as typed, or standard output. With
// -y nothing is said.
void end_if_write_failed(const TextStream* out, bool assume_yes) {
  if (!out->write_failed) return;
  if (out->name != nullptr) {
    report(assume_yes, MSG_CANT_WRITE, out->name);
  } else if (!assume_yes) {
    write_text(standard_error(), MSG_CANT_WRITE_STDOUT);
  }
  end_run(EXIT_NO_OUTPUT);
}

// True when the pager shows the output a screenful at a time.
bool pages(const RunOptions& options) {
  return options.pause == 1 && options.output_arg == 0;
}

// Asks before an existing output file is emptied; ends the run on no.
void ask_overwrite(const char* name) {
  TextStream* err = standard_error();
  write_text(err, MSG_QUOTE);
  write_text(err, name);
  write_text(err, MSG_QUOTE);
  write_text(err, MSG_OVERWRITE_QUESTION);
  // Seen before the wait, whatever the error stream is connected to.
  flush_stream(err);
  const int key = read_key() & 0xFF;
  if (key == 'Y' || key == 'y' || key == KEY_ENTER) {
    write_text(err, MSG_ANSWER_YES);
    return;
  }
  write_text(err, MSG_ANSWER_NO);
  close_all_files();
  end_run(EXIT_DECLINED);
}

// The output file named on the command line, opened after the question.
// Naming the input file itself (by any path) counts as an output that can't
// be opened: emptying it would destroy the input before it is read.
TextStream* open_output(const TextStream* in, const char* name,
                        bool assume_yes) {
  if (file_exists(name) && !assume_yes) ask_overwrite(name);
  TextStream* out = same_file(in, name) ? nullptr : open_text_output(name);
  if (out == nullptr) {
    report(assume_yes, MSG_CANT_OPEN, name);
    end_run(EXIT_NO_OUTPUT);
  }
  return out;
}

}  // namespace

void convert_text(int direction, const RunOptions& options, TextStream* in,
                  TextStream* out, zanver_counts* counts) {
  // The input stream has applied the reading rules already (but for
  // ZANVER_COPY_AS_STORED, which writes no CR LF either).
  unsigned flags = ZANVER_CRLF_OUTPUT | wide_code_flag();
  if (counts == nullptr) flags |= ZANVER_NO_COUNTS;
  if (options.user_chars != 0) flags |= ZANVER_USER_CHARS;
  if (options.space_subst != 0) flags |= ZANVER_FULLWIDTH_SPACE;
  zanver_converter* converter = zanver_open(direction, flags);
  if (converter == nullptr) end_run(EXIT_NO_OUTPUT);  // no memory
  pager_setup(converter, pages(options));
  // All on the run's thread: with the block loops at their speed, threads
  // to convert cost more processor time than they save wall time
  // (bench/README.md, "Only the threads that pay").
  convert_stream(converter, in, out, pager_prompt);
  if (counts != nullptr) zanver_get_counts(converter, counts);
  zanver_close(converter);
}

int choose_direction(int mode, InputKind kind) {
  return DISPATCH[mode - ANALYSE][kind];
}

void print_usage(bool assume_yes) {
  TextStream* out = standard_output();
  for (const char* line : USAGE_LINES) write_text(out, line);
  close_all_files();
  flush_standard_output();
  end_if_write_failed(out, assume_yes);
  end_run(EXIT_DONE);
}

void run(int argc, const char* const* argv) {
  RunOptions options;
  const ScanResult scanned =
      scan_arguments(argc, argv, host_slash_rule(), &options);
  const bool assume_yes = options.assume_yes != 0;
  if (scanned == SCAN_USAGE_NOW || options.input_arg == 0)
    print_usage(assume_yes);
  const char* input_name = argv[options.input_arg];
  TextStream* in = open_text_input(input_name);
  if (in == nullptr) {
    report(assume_yes, MSG_CANT_FIND, input_name);
    end_run(EXIT_NO_INPUT);
  }

  const char* output_name = nullptr;
  TextStream* out = standard_output();
  if (options.output_arg != 0) {
    output_name = argv[options.output_arg];
    out = open_output(in, output_name, assume_yes);
  } else if (standard_output_is(in)) {
    // Written onto itself, the input would grow as fast as it is read.
    report(assume_yes, MSG_STDOUT_IS_INPUT, input_name);
    end_run(EXIT_NO_OUTPUT);
  }

  // Only the analysing modes use the answer, and only they read the input
  // twice: a pipe or the like keeps what the detection reads for that.
  // UTF-16 and the like are settled by the first bytes as stored, which
  // are read again as they are, without the reading rules.
  InputKind kind = NONE;
  RunSummary summary = {};
  bool as_stored = false;
  if (options.mode <= ANALYSE_TO_BIG5) {
    as_stored = detect_as_stored(in, &summary.found, summary.first);
    if (as_stored) {
      read_as_stored(in);
    } else {
      // Bytes that every converter writes alike go out at once, unless the
      // pager must count them.
      keep_input_for_rewind(in, pages(options) ? nullptr : out);
      kind = detect_code(in, &summary.found);
      end_if_write_failed(out, assume_yes);
      rewind_input(in);
    }
  }
  const int direction =
      as_stored ? ZANVER_COPY_AS_STORED : choose_direction(options.mode, kind);
  show_output_as(out, output_code(direction, kind));
  const bool verbose = options.verbose != 0;
  convert_text(direction, options, in, out,
               verbose ? &summary.counts : nullptr);
  end_if_write_failed(out, assume_yes);
  // The bytes a pipe wrote at once are characters of one byte each.
  summary.counts.characters += in->direct_taken;
  finish_screen_text(out);
  close_all_files();

  // A write that fails as the output file is closed counts as one during
  // the run.
  if (output_name != nullptr && output_file_write_failed()) {
    report(assume_yes, MSG_CANT_WRITE, output_name);
    end_run(EXIT_NO_OUTPUT);
  }
  if (input_file_read_failed()) {
    report(assume_yes, MSG_CANT_READ, input_name);
    end_run(EXIT_NO_INPUT);
  }
  if (output_name == nullptr && !flush_standard_output()) {
    if (!assume_yes) write_text(standard_error(), MSG_CANT_WRITE_STDOUT);
    end_run(EXIT_NO_OUTPUT);
  }
  // -v: what was done, once the run has done it (also with -y).
  if (verbose) {
    summary.mode = options.mode;
    summary.direction = direction;
    summary.space_subst = options.space_subst != 0;
    write_text(standard_error(), summary_line(summary).c_str());
  }
  if (output_name != nullptr && !assume_yes) {
    write_text(standard_error(), MSG_CONVERTED_OK);
  }
  end_run(EXIT_DONE);
}
