#include "convert/screen_decoder.h"

#include "tables/display_chars.h"

namespace zanver {

bool is_screen_lead(int code, int b) {
  if (code == SCREEN_BIG5) return b >= 0xA1 && b <= 0xFE;
  // With the Windows lead bytes 0xF0..0xFC, whose IBM extension codes
  // show as Windows shows them.
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEE) ||
         (b >= 0xF0 && b <= 0xFC);
}

namespace {

constexpr char32_t NO_CHAR = 0xFFFD;

// The length of the UTF-8 sequence lead starts (2..4), or 0 for a byte
// that starts none (a trail byte, 0xC0, 0xC1, 0xF5..0xFF).
int utf8_length(unsigned lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return 2;
  if (lead >= 0xE0 && lead <= 0xEF) return 3;
  return lead >= 0xF0 && lead <= 0xF4 ? 4 : 0;
}

// Whether b can follow the k bytes of a sequence that starts with lead:
// the second byte's range rules out the overlong forms, the surrogates
// and the values beyond U+10FFFF.
bool utf8_follows(unsigned lead, int k, unsigned b) {
  unsigned low = 0x80;
  unsigned high = 0xBF;
  if (k == 1) {
    if (lead == 0xE0) low = 0xA0;
    if (lead == 0xED) high = 0x9F;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;
  }
  return b >= low && b <= high;
}

// The bytes a UTF-8 state holds (ScreenDecoder::pending).
int utf8_held(int pending) {
  int k = 0;
  while (k < 3 && ((pending >> (8 * k)) & 0xFF) != 0) ++k;
  return k;
}

// The trail's place in a row of the display data, or -1.
int trail_index(int code, unsigned t) {
  if (t >= 0x40 && t <= 0x7E) return static_cast<int>(t - 0x40);
  if (code == SCREEN_BIG5) {
    return t >= 0xA1 && t <= 0xFE ? static_cast<int>(t - 0xA1) + 63 : -1;
  }
  // 0x7F is no trail, so 0x80 takes place 63, right after 0x7E at 62, and 0xFC takes 187.
  return t >= 0x80 && t <= 0xFC ? static_cast<int>(t - 0x80) + 63 : -1;
}

char32_t pair_char(int code, unsigned lead, int trail) {
  char32_t c;
  if (code == SCREEN_BIG5) {
    c = DisplayBig5Chars[static_cast<int>(lead - 0xA1) * DISPLAY_BIG5_TRAILS +
                         trail];
  } else {
    // Closes the gaps between the lead ranges so that the rows run on: 0x9F is row 30, 0xE0 row
    // 31, 0xEE row 45, 0xF0 row 46 and 0xFC row 58. A lead that is_screen_lead refuses has no row
    // of its own.
    const int row = static_cast<int>(lead <= 0x9F   ? lead - 0x81
                                     : lead <= 0xEE ? lead - 0xC1
                                                    : lead - 0xC2);
    c = DisplaySjisChars[row * DISPLAY_SJIS_TRAILS + trail];
  }
  // A zero in the display data marks a pair without a character.
  return c != 0 ? c : NO_CHAR;
}

char32_t single_char(int code, unsigned b) {
  if (b < 0x80) return b;
  if (code == SCREEN_SJIS && b >= 0xA1 && b <= 0xDF) {
    return 0xFF61 + (b - 0xA1);  // half-width katakana
  }
  return NO_CHAR;
}

unsigned char* put_utf8(char32_t c, unsigned char* out) {
  if (c < 0x80) {
    *out++ = static_cast<unsigned char>(c);
  } else if (c < 0x800) {
    *out++ = static_cast<unsigned char>(0xC0 | (c >> 6));
    *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
  } else if (c < 0x10000) {
    *out++ = static_cast<unsigned char>(0xE0 | (c >> 12));
    *out++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
  } else {
    *out++ = static_cast<unsigned char>(0xF0 | (c >> 18));
    *out++ = static_cast<unsigned char>(0x80 | ((c >> 12) & 0x3F));
    *out++ = static_cast<unsigned char>(0x80 | ((c >> 6) & 0x3F));
    *out++ = static_cast<unsigned char>(0x80 | (c & 0x3F));
  }
  return out;
}

// UTF-8 in, UTF-8 out: each well-formed sequence as it is, each maximal
// part of an ill-formed one as U+FFFD; a sequence begun waits in pending.
std::size_t check_utf8(ScreenDecoder* d, const unsigned char* in, std::size_t n,
                       unsigned char* out) {
  unsigned char* const start = out;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned b = in[i];
    if (d->pending >= 0) {
      const unsigned held = static_cast<unsigned>(d->pending);
      const unsigned lead = held & 0xFF;
      const int k = utf8_held(d->pending);
      d->pending = -1;
      if (utf8_follows(lead, k, b)) {
        if (k + 1 < utf8_length(lead)) {
          d->pending = static_cast<int>(held | b << (8 * k));
          continue;
        }
        for (int j = 0; j < k; ++j) {
          *out++ = static_cast<unsigned char>(held >> (8 * j));
        }
        *out++ = static_cast<unsigned char>(b);
        continue;
      }
      out = put_utf8(NO_CHAR, out);  // the part begun; b is read afresh
    }
    if (b < 0x80) {
      *out++ = static_cast<unsigned char>(b);
    } else if (utf8_length(b) > 0) {
      d->pending = static_cast<int>(b);
    } else {
      out = put_utf8(NO_CHAR, out);
    }
  }
  return static_cast<std::size_t>(out - start);
}

}  // namespace

bool is_screen_state(int code, int pending) {
  if (pending == -1) return true;
  if (code != SCREEN_UTF8) return is_screen_lead(code, pending);
  if (pending <= 0 || pending > 0xFFFFFF) return false;
  const unsigned lead = static_cast<unsigned>(pending) & 0xFF;
  const int k = utf8_held(pending);
  if (k >= utf8_length(lead) || (pending >> (8 * k)) != 0) return false;
  for (int i = 1; i < k; ++i) {
    if (!utf8_follows(lead, i,
                      (static_cast<unsigned>(pending) >> (8 * i)) & 0xFF)) {
      return false;
    }
  }
  return true;
}

void init_screen_decoder(ScreenDecoder* d, int code) {
  d->code = code;
  d->pending = -1;
}

std::size_t decode_for_screen(ScreenDecoder* d, const unsigned char* in,
                              std::size_t n, unsigned char* out) {
  if (d->code == SCREEN_UTF8) return check_utf8(d, in, n, out);
  unsigned char* const start = out;
  for (std::size_t i = 0; i < n; ++i) {
    const unsigned b = in[i];
    if (d->pending >= 0) {
      const unsigned lead = static_cast<unsigned>(d->pending);
      d->pending = -1;
      const int trail = trail_index(d->code, b);
      if (trail >= 0) {
        out = put_utf8(pair_char(d->code, lead, trail), out);
        continue;
      }
      out = put_utf8(NO_CHAR, out);  // the lead alone; b is read afresh
    }
    if (is_screen_lead(d->code, static_cast<int>(b))) {
      d->pending = static_cast<int>(b);
    } else {
      out = put_utf8(single_char(d->code, b), out);
    }
  }
  return static_cast<std::size_t>(out - start);
}

std::size_t finish_screen_decoder(ScreenDecoder* d, unsigned char* out) {
  if (d->pending < 0) return 0;
  // A second call then returns 0, and the decoder can start on new input in the same code.
  d->pending = -1;
  return static_cast<std::size_t>(put_utf8(NO_CHAR, out) - out);
}

}  // namespace zanver
