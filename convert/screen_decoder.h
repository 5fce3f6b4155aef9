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
//
// UTF-8 (what -w writes) is checked on its way to a screen that is given
// characters, not bytes (a Windows console): a well-formed sequence is
// itself; each maximal part of an ill-formed one (a byte that starts
// nothing, a sequence cut short, an overlong form, a surrogate, a value
// beyond U+10FFFF) is one U+FFFD, as TextDecoder reads it. A sequence
// split between two writes is kept until it is whole.

#include <cstddef>

namespace zanver {

enum ScreenCode {
  SCREEN_SJIS = 1,  // Shift-JIS (the values of InputKind)
  SCREEN_BIG5 = 2,
  SCREEN_UTF8 = 3  // ZANVER_SCREEN_UTF8
};

struct ScreenDecoder {
  int code;  // ScreenCode
  // -1, or what waits for the next byte: a lead byte waiting for its
  // trail; in UTF-8 the one to three bytes of a sequence begun, the first
  // in the low 8 bits, the bytes not yet seen 0.
  int pending;
};

// Room decode_for_screen needs in out for n bytes of input: each byte is
// at most one character of at most 4 bytes of UTF-8, and what is pending
// from the write before is at most one more.
constexpr std::size_t screen_room(std::size_t n) { return 4 * (n + 1); }

void init_screen_decoder(ScreenDecoder* d, int code);

// Whether b is a lead byte of code (SCREEN_SJIS or SCREEN_BIG5).
bool is_screen_lead(int code, int b);

// Whether pending is a state ScreenDecoder::pending may hold for code (a
// ScreenCode): -1, a lead byte, or the start of a UTF-8 sequence that can
// still become well-formed.
bool is_screen_state(int code, int pending);

// Decodes the n bytes at in into out (at least screen_room(n) bytes) and
// returns the number of bytes stored there.
std::size_t decode_for_screen(ScreenDecoder* d, const unsigned char* in,
                              std::size_t n, unsigned char* out);

// At the end of the output: a lead byte or a UTF-8 sequence still
// waiting is U+FFFD. Returns
// the bytes stored at out (at most 3).
std::size_t finish_screen_decoder(ScreenDecoder* d, unsigned char* out);

}  // namespace zanver

#endif
