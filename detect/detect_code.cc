#include "detect/detect_code.h"

// Only the bytes at even positions are examined: after every undecisive
// byte the next one is skipped unseen. This does not track character
// boundaries, on purpose: the answer is defined by those positions.
//
//   0x81..0x9F            SJIS lead bytes (single bytes in BIG5)
//   0xA1..0xDF            BIG5 lead bytes (half-width katakana in SJIS)
//   0xEF..0xFF            BIG5 lead bytes only; 0xFF counts for BIG5 too
//   0x00..0x80, 0xA0,     single bytes in both codes, or lead bytes in
//   0xE0..0xEE            both: undecisive
InputKind detect_code(TextStream* in) {
  for (;;) {
    const int b = read_byte(in);
    if (b == END_OF_INPUT) return NONE;
    if (b >= 0x81 && b <= 0x9F) return SJIS;
    if ((b >= 0xA1 && b <= 0xDF) || b >= 0xEF) return BIG5;
    if (read_byte(in) == END_OF_INPUT) return NONE;
  }
}
