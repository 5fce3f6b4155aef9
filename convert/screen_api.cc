// The library's C call over the screen decoder (convert/screen_decoder.h).

#include "convert/screen_decoder.h"
#include "zanver_private.h"

extern "C" size_t zanver_screen_text(int code, int* pending, const void* in,
                                     size_t size, void* out) {
  // The decoder indexes its tables with the lead byte it keeps: a caller's
  // state that it never leaves for the code is refused, not read.
  static_assert(ZANVER_SCREEN_UTF8 == zanver::SCREEN_UTF8,
                "the library's code is the decoder's");
  if ((code != ZANVER_SJIS && code != ZANVER_BIG5 &&
       code != ZANVER_SCREEN_UTF8) ||
      pending == nullptr || out == nullptr || (in == nullptr && size > 0) ||
      !zanver::is_screen_state(code, *pending)) {
    return static_cast<size_t>(-1);
  }
  zanver::ScreenDecoder d;
  zanver::init_screen_decoder(&d, code);
  d.pending = *pending;
  unsigned char* o = static_cast<unsigned char*>(out);
  const std::size_t n =
      in == nullptr ? zanver::finish_screen_decoder(&d, o)
                    : zanver::decode_for_screen(
                          &d, static_cast<const unsigned char*>(in), size, o);
  *pending = d.pending;
  return n;
}
