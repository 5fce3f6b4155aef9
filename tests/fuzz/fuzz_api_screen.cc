// The screen call with its arguments from the fuzz input: any code, any
// state in *pending, null pointers, pieces of any size into exactly the
// room the header names. It is refused, with nothing written, exactly when
// an argument is out of range; otherwise it writes at most that room and
// leaves -1 or a state of the code (a lead byte, a UTF-8 sequence begun)
// in *pending.

#include "convert/screen_decoder.h"
#include "tests/fuzz/fuzz_api_args.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  fuzz::Args a{data, size};
  int pending = -1;
  const int codes[] = {ZANVER_SJIS, ZANVER_BIG5, ZANVER_SCREEN_UTF8};
  const int code = codes[a.byte() % 3];
  while (!a.empty()) {
    int this_code = code;
    int state = pending;
    const unsigned what = a.byte();
    if (what % 8 == 0) this_code = a.number();
    if (what % 8 == 1) state = a.number();
    const bool end = what % 8 == 2;
    const bool no_pending = what % 16 == 3;
    const bool no_out = what % 16 == 4;
    const bool no_in = what % 16 == 5;
    const std::vector<unsigned char> in = a.bytes(end ? 0 : a.size_up_to(64));
    fuzz::Block out(ZANVER_SCREEN_ROOM(in.size()));
    int kept = state;
    const std::size_t n =
        zanver_screen_text(this_code, no_pending ? nullptr : &kept,
                           no_in || end ? nullptr : in.data(),
                           no_in ? 1 : in.size(), no_out ? nullptr : out.p);
    const bool code_ok = this_code == ZANVER_SJIS || this_code == ZANVER_BIG5 ||
                         this_code == ZANVER_SCREEN_UTF8;
    const bool valid = code_ok && !no_pending && !no_out && !no_in &&
                       zanver::is_screen_state(this_code, state);
    if (!valid) {
      FUZZ_CHECK(n == static_cast<std::size_t>(-1));
      FUZZ_CHECK(kept == state);
      FUZZ_CHECK(out.bytes()[0] == 0xEE);
      continue;
    }
    FUZZ_CHECK(n <= out.size);
    FUZZ_CHECK(zanver::is_screen_state(this_code, kept));
    if (end) FUZZ_CHECK(kept == -1);
    if (this_code == code) pending = kept;
  }
  return 0;
}
