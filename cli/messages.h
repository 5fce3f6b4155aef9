#ifndef ZANVER_CLI_MESSAGES_H
#define ZANVER_CLI_MESSAGES_H

// Every fixed text the program writes, once. They are written with
// write_text, so each "\n" reaches the screen or the file as CR LF.

#include "zanver_version.h"

// The usage text: a title line with the version, then the lines of the
// option summary.
constexpr const char* USAGE_LINES[] = {
    ("ZANVER " ZANVER_VERSION_TEXT ": BIG5 <-> Shift-JIS text converter. "
     "Copyright (C) 2026 the ZANVER authors.\n"),
    "usage: ZANVER [<-|/>option..] input_file [output_file]\n",
    "option:\n",
    "-a  : Analyse input file. If input file is BIG5 code, convert to\n",
    "      SJIS code. But if it's SJIS code, convert to BIG5 code.(default)\n",
    "-aj : Analyse input file. If input file is BIG5 code, convert to\n",
    "      SJIS code. Otherwise output original file.\n",
    "-ab : Analyse input file. If input file is SJIS code, convert to\n",
    "      BIG5 code, Otherwise output original file.\n",
    "-j  : Convert input file to SJIS code.\n",
    "-b  : Convert input file to BIG5 code.\n",
    "-p  : Pauses after each screenful of information.\n",
    "-y  : Assume yes on all queries.\n",
    "-u  : Use PC-98series user defined character.\n",
    "-s  : Substitute non-convertable characters with spaces.\n",
};

// The help of --help: the usage text's title line, then every option and
// the exit codes.
constexpr const char* HELP_LINES[] = {
    USAGE_LINES[0],
    "usage: zanver [options] input_file [output_file]\n",
    "Without output_file the text goes to standard output. An option begins\n",
    "with - or / and may be written in either case; an unknown one is\n",
    "ignored. Of the mode options the last one counts.\n",
    "\n",
    "Modes:\n",
    "  -a         look at the input: BIG5 is converted to Shift-JIS,\n",
    "             Shift-JIS to BIG5, anything else copied (the default)\n",
    "  -aj        look at the input: BIG5 is converted to Shift-JIS,\n",
    "             anything else copied\n",
    "  -ab        look at the input: Shift-JIS is converted to BIG5,\n",
    "             anything else copied\n",
    "  -j         convert to Shift-JIS, taking the input as BIG5\n",
    "  -b         convert to BIG5, taking the input as Shift-JIS\n",
    "  -wj        convert UTF-8 to PC-98 Shift-JIS\n",
    "  -wb        convert UTF-8 to BIG5\n",
    "Options:\n",
    "  -w         write UTF-8 in place of the other code (with -a, -aj,\n",
    "             -ab, -j, -b)\n",
    "  -u         use the PC-98 user-defined characters for 188 hanzi\n",
    "  -s         write a full-width space, not **, for a character\n",
    "             without a counterpart\n",
    "  -p         pause after each screenful on standard output\n",
    "  -y         overwrite the output file without asking; no messages\n",
    "  -v         say on the error stream what was done, in one line\n",
    "  -h, -?     print the short usage text\n",
    "  --help     print this help\n",
    "  --version  print the version\n",
    "\n",
    "Exit codes:\n",
    "  0  done (also after the usage text, --help and --version)\n",
    "  1  the input file can't be opened or read, or Ctrl-C\n",
    "  2  overwriting the output file was declined\n",
    "  3  the output file can't be opened or written\n",
    "  4  Esc at the pager prompt\n",
};

// Messages on the error stream. A file name, as typed, stands between
// apostrophes: "can't find 'name'\n". With -v a failure's message also
// gives the system's reason, and is written with -y too.
constexpr const char* MSG_CANT_FIND = "can't find ";
constexpr const char* MSG_CANT_OPEN = "can't open ";
constexpr const char* MSG_CANT_READ = "can't read ";
constexpr const char* MSG_CANT_WRITE = "can't write ";
// Standard output is the input file: "...: it is the input file 'name'\n".
constexpr const char* MSG_STDOUT_IS_INPUT =
    "can't write standard output: it is the input file ";
// A failed write to standard output, which has no name to print.
constexpr const char* MSG_CANT_WRITE_STDOUT = "can't write standard output";
// Standard input, output or error is closed and can't be opened on the
// null device.
constexpr const char* MSG_CANT_OPEN_STD_STREAMS =
    "can't open the standard streams\n";
// Memory ran out: the run can't go on.
constexpr const char* MSG_OUT_OF_MEMORY = "out of memory\n";
// With -v, before the system's reason for a failure:
// "can't open 'out/x.txt': No such file or directory\n".
constexpr const char* MSG_REASON = ": ";
constexpr const char* MSG_QUOTE = "'";
constexpr const char* MSG_LINE_END = "\n";

// The overwrite question, after "'name'", and its only echo.
constexpr const char* MSG_OVERWRITE_QUESTION = " is exist. overwrite? (y/n) ";
constexpr const char* MSG_ANSWER_YES = "y\n";
constexpr const char* MSG_ANSWER_NO = "n\n";

constexpr const char* MSG_CONVERTED_OK = "Converted OK !!\n";

// The pager's prompt, on standard output.
constexpr const char* PAGER_PROMPT =
    "\nPress any key to continue .... [Esc]:Quit ";

#endif
