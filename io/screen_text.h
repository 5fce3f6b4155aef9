#ifndef ZANVER_IO_SCREEN_TEXT_H
#define ZANVER_IO_SCREEN_TEXT_H

// The converted text on a screen that shows characters rather than bytes:
// a terminal whose locale reads UTF-8 (POSIX) or a Windows console. There
// the bytes written to standard output are shown as the characters they
// stand for in the code the run writes (convert/screen_decoder.h); the
// pager still counts the bytes' cells. Anywhere else (a file, a pipe, a
// terminal of another code), and with ZANVER_SCREEN=bytes in the
// environment, the bytes themselves are written, as they always are to
// files.

#include <cstddef>

#include "io/platform.h"
#include "io/text_stream.h"

// From here on, what out passes on is shown as the characters of kind
// (an InputKind: 1 Shift-JIS, 2 BIG5) when out is standard output on such
// a screen; kind 0 (no code known) keeps the bytes.
void show_output_as(const TextStream* out, int kind);

// Passes on n bytes of a console stream: as characters when that stream
// is the one show_output_as chose, else as they are. A WriteStatus
// (io/stream_parts.h); *done gets the bytes of buf passed on.
int write_console(const TextStream* s, const unsigned char* buf, std::size_t n,
                  std::size_t* done);

// True when what out passes on may be shown as characters (a console that
// reads UTF-8): before its code is known, only ASCII may go to it as it
// stands.
bool screen_shows_characters(const TextStream* out);

// At the end of the converted text: passes on what out holds and shows a
// lead byte still waiting for its trail (U+FFFD).
void finish_screen_text(TextStream* out);

// Per host (io/screen_posix.cc, io/screen_win32.cc): whether the console
// h shows UTF-8 written to it as characters, and writing UTF-8 there (a
// WriteStatus).
bool platform_screen_reads_utf8(PlatformHandle h);
int platform_write_screen(PlatformHandle h, const unsigned char* utf8,
                          std::size_t n);

#endif
