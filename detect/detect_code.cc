#include "detect/detect_code.h"

// The scan follows character starts as both codes agree on them: a byte
// that leads in both codes (0xE0..0xEE) takes the byte after it along
// unseen; after a single byte of both codes the next byte is examined.
//
//   0x81..0x9F            SJIS lead bytes (single bytes in BIG5)
//   0xA1..0xDF            BIG5 lead bytes (half-width katakana in SJIS)
//   0xEF..0xFF            BIG5 lead bytes only; 0xFF counts for BIG5 too
//   0x00..0x80, 0xA0      single bytes in both codes: undecisive
//   0xE0..0xEE            lead bytes in both codes: undecisive, and the
//                         next byte is their trail byte
InputKind detect_code(TextStream* in) {
  for (;;) {
    const int b = read_byte(in);
    if (b == END_OF_INPUT) return NONE;
    if (b >= 0x81 && b <= 0x9F) return SJIS;
    if ((b >= 0xA1 && b <= 0xDF) || b >= 0xEF) return BIG5;
    if (b >= 0xE0 && read_byte(in) == END_OF_INPUT) return NONE;
  }
}
