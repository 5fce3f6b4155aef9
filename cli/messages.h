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
