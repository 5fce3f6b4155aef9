#ifndef ZANVER_CONVERT_SCREEN_DECODER_H
#define ZANVER_CONVERT_SCREEN_DECODER_H

// Turns the bytes ZANVER writes into the UTF-8 of the characters they
// stand for, for a screen that reads UTF-8: Shift-JIS as the PC-98 shows
// it (the box pieces, the user-defined codes as their hanzi, half-width
// katakana; the IBM extension codes of the Windows lead bytes 0xF0..0xFC as
// Windows shows them) or BIG5 with ZANVER's extension area. Bytes 0x00..0x7F
// are themselves, CR and LF included. A byte or a pair that stands for no
// character is shown as U+FFFD, one for the pair; a lead byte followed by a
// byte that can't be its trail is one U+FFFD, and the byte after it is
// read afresh. The decoder keeps a lead byte that ends one piece of input
// until the next piece, so a pair split between two writes comes out whole.

#include <cstddef>

namespace zanver {

enum ScreenCode {
  SCREEN_SJIS = 1,  // Shift-JIS (the values of InputKind)
  SCREEN_BIG5 = 2
};

struct ScreenDecoder {
  int code;     // ScreenCode
  int pending;  // a lead byte waiting for its trail, or -1
};

// Room decode_for_screen needs in out for n bytes of input: a character
// is at most 4 bytes of UTF-8, and the pending lead byte counts as one.
constexpr std::size_t screen_room(std::size_t n) { return 4 * (n + 1); }

void init_screen_decoder(ScreenDecoder* d, int code);

// Whether b is a lead byte of code (a ScreenCode): the only values, with
// -1, that ScreenDecoder::pending may hold.
bool is_screen_lead(int code, int b);

// Decodes the n bytes at in into out (at least screen_room(n) bytes) and
// returns the number of bytes stored there.
std::size_t decode_for_screen(ScreenDecoder* d, const unsigned char* in,
                              std::size_t n, unsigned char* out);

// At the end of the output: a lead byte still waiting is U+FFFD. Returns
// the bytes stored at out (at most 3).
std::size_t finish_screen_decoder(ScreenDecoder* d, unsigned char* out);

}  // namespace zanver

#endif
