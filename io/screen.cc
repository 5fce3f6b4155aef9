/*
 * Sends output to a console, either as raw bytes or decoded to UTF-8. screen_start comes first,
 * then screen_show_as picks the code. A character split between writes waits in pending until the
 * next write or screen_finish.
 */
#include "io/screen.h"

#include <cstdlib>
#include <cstring>

namespace {

bool bytes_asked_for() {
  const char* v = std::getenv("ZANVER_SCREEN");
  return v != nullptr && std::strcmp(v, "bytes") == 0;
}

}  // namespace

bool screen_shows_characters(PlatformHandle h) {
  return !bytes_asked_for() && platform_screen_reads_utf8(h);
}

void screen_start(ScreenText* s, PlatformHandle h) {
  s->handle = h;
  s->code = 0;
  s->pending = -1;
}

void screen_show_as(ScreenText* s, int code) {
  const bool utf8 =
      code == ZANVER_SCREEN_UTF8 && !platform_screen_takes_utf8_bytes();
  // A code not listed here falls back to 0, raw bytes.
  s->code = code == ZANVER_SJIS || code == ZANVER_BIG5 || utf8 ? code : 0;
  s->pending = -1;
}

IoStatus screen_write(ScreenText* s, const unsigned char* p, std::size_t n,
                      std::size_t* done, int* error) {
  if (s->code == 0) {
    return platform_write_all(s->handle, p, n, nullptr, 0, done, error);
  }
  *done = 0;
  // 2500 bytes go as 1024, 1024 and 452; if the third piece fails, *done stays 2048.
  for (std::size_t at = 0; at < n; at += SCREEN_PIECE) {
    const std::size_t piece = n - at < SCREEN_PIECE ? n - at : SCREEN_PIECE;
    const std::size_t m =
        zanver_screen_text(s->code, &s->pending, p + at, piece, s->utf8);
    // A lone lead byte may yield no text yet, but still counts as done.
    const IoStatus status =
        m > 0 ? platform_write_screen(s->handle, s->utf8, m, error) : IO_DONE;
    if (status != IO_DONE) return status;
    *done += piece;
  }
  return IO_DONE;
}

IoStatus screen_finish(ScreenText* s, int* error) {
  if (s->code == 0) return IO_DONE;
  const std::size_t m =
      zanver_screen_text(s->code, &s->pending, nullptr, 0, s->utf8);
  return m > 0 ? platform_write_screen(s->handle, s->utf8, m, error) : IO_DONE;
}
