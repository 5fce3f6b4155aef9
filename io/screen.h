#ifndef ZANVER_IO_SCREEN_H
#define ZANVER_IO_SCREEN_H

// The screen's transcoder: the converted text on a screen that shows
// characters rather than bytes, a terminal whose locale reads UTF-8
// (POSIX) or a Windows console. There the bytes written to standard
// output are shown as the characters they stand for in the code the run
// writes (convert/screen_decoder.h); the pager still counts the bytes'
// cells. UTF-8 (-w) goes as it is to a terminal, which reads it itself;
// a Windows console is given its characters whatever its code page. Anywhere
// else (a file, a pipe, a terminal of another code), and with
// ZANVER_SCREEN=bytes in the environment, the bytes themselves are written, as
// they always are to files.
//
// An output stream whose sink is the screen (io/output_stream.h) writes
// into one of these; the transcoder writes to the console and calls
// nothing above it.

#include <cstddef>

#include "io/io_status.h"
#include "io/platform.h"
#include "zanver_private.h"

// Bytes decoded at a time: the UTF-8 of one piece fits the buffer below.
constexpr std::size_t SCREEN_PIECE = 1024;

struct ScreenText {
  PlatformHandle handle;
  int code;     // ZANVER_SJIS, ZANVER_BIG5, ZANVER_SCREEN_UTF8; 0: the bytes
  int pending;  // what waits for the next byte (zanver_screen_text), or -1
  unsigned char utf8[ZANVER_SCREEN_ROOM(SCREEN_PIECE)];
};

// True when the console h is a screen that shows characters: it reads
// UTF-8 and ZANVER_SCREEN=bytes is not asked for.
bool screen_shows_characters(PlatformHandle h);

// Starts the transcoder on the console h, with no code known yet.
void screen_start(ScreenText* s, PlatformHandle h);
// From here on the bytes are shown as the characters of code (an
// InputKind: 1 Shift-JIS, 2 BIG5; or ZANVER_SCREEN_UTF8); 0 keeps the
// bytes, and so does UTF-8 where the host's screen reads it as written.
void screen_show_as(ScreenText* s, int code);
// Shows n bytes; *done gets the bytes of p passed on.
IoStatus screen_write(ScreenText* s, const unsigned char* p, std::size_t n,
                      std::size_t* done, int* error);
// At the end of the text: shows a lead byte still waiting for its trail,
// or a UTF-8 sequence cut short (U+FFFD).
IoStatus screen_finish(ScreenText* s, int* error);

// Per host (io/screen_posix.cc, io/screen_win32.cc): whether the console
// h shows UTF-8 written to it as characters, whether the screen is given
// the UTF-8 bytes themselves (a terminal) rather than characters (a
// Windows console), and writing UTF-8 there.
bool platform_screen_reads_utf8(PlatformHandle h);
bool platform_screen_takes_utf8_bytes();
IoStatus platform_write_screen(PlatformHandle h, const unsigned char* utf8,
                               std::size_t n, int* error);

#endif
