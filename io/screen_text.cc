/*
 * Turns the bytes that one chosen console stream passes on into UTF-8, and writes other streams'
 * bytes as they are. show_output_as picks the stream and resets the pending lead byte,
 * write_console then decodes piece by piece, and finish_screen_text ends the text. They share one
 * set of state, so only one stream can be decoded at a time.
 */
#include "io/screen_text.h"

#include <cstdlib>
#include <cstring>

#include "io/stream_parts.h"
#include "zanver_private.h"

namespace {

// Bytes decoded at a time: the UTF-8 of one piece fits the buffer below.
constexpr std::size_t PIECE = 1024;

const TextStream* g_screen = nullptr;  // the stream shown as characters
int g_code = 0;                        // its code, ZANVER_SJIS or ZANVER_BIG5
int g_pending = -1;  // a lead byte waiting for its trail, or -1
unsigned char g_utf8[ZANVER_SCREEN_ROOM(PIECE)];

bool bytes_asked_for() {
  const char* v = std::getenv("ZANVER_SCREEN");
  return v != nullptr && std::strcmp(v, "bytes") == 0;
}

}  // namespace

void show_output_as(const TextStream* out, int kind) {
  g_screen = nullptr;
  if (kind != ZANVER_SJIS && kind != ZANVER_BIG5) return;
  if (!screen_shows_characters(out)) return;
  g_code = kind;
  g_pending = -1;
  g_screen = out;
}

int write_console(const TextStream* s, const unsigned char* buf, std::size_t n,
                  std::size_t* done) {
  *done = 0;
  if (s != g_screen) return write_handle(s->handle, buf, n, nullptr, 0, done);
  // 2500 bytes go as 1024, 1024 and 452; g_pending carries a character split between two pieces or
  // two calls.
  for (std::size_t at = 0; at < n; at += PIECE) {
    const std::size_t piece = n - at < PIECE ? n - at : PIECE;
    const std::size_t m =
        zanver_screen_text(g_code, &g_pending, buf + at, piece, g_utf8);
    const int status =
        m > 0 ? platform_write_screen(s->handle, g_utf8, m) : WRITE_DONE;
    // On failure *done counts only the pieces before this one.
    if (status != WRITE_DONE) return status;
    *done += piece;
  }
  return WRITE_DONE;
}

bool screen_shows_characters(const TextStream* out) {
  return out->kind == STREAM_CONSOLE && out == standard_output() &&
         !bytes_asked_for() && platform_screen_reads_utf8(out->handle);
}

void finish_screen_text(TextStream* out) {
  if (out != g_screen) return;
  // Held bytes go first, since they may complete the pending character or leave a new one.
  flush_stream(out);
  const std::size_t m =
      zanver_screen_text(g_code, &g_pending, nullptr, 0, g_utf8);
  if (m > 0) platform_write_screen(out->handle, g_utf8, m);
}
