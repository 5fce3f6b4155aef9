// The one-call functions with their arguments from the fuzz input:
// zanver_detect and zanver_detect_buffer, zanver_convert_buffer and
// zanver_apply_reading_rules, with any flags and direction, null pointers,
// and buffers of exactly the sizes given. Each refuses exactly the
// arguments out of range, writes within its sizes, and the detection
// calls agree with each other.

#include "tests/fuzz/fuzz_api_args.h"

namespace {

// The size_t calls report refusal as the largest size_t value, so a refused call can't be mistaken
// for an empty result of 0.
constexpr std::size_t REFUSED = static_cast<std::size_t>(-1);

void detect_calls(fuzz::Args& a) {
  const unsigned flags = a.flags();
  const bool no_data = a.null();
  const bool no_out = a.null();
  const std::size_t struct_size = a.size_up_to(sizeof(zanver_detection) + 16);
  const std::vector<unsigned char> text = a.bytes(a.size_up_to(2000));
  fuzz::Block in(text.size());
  if (!text.empty()) std::memcpy(in.p, text.data(), text.size());
  const void* p = no_data ? nullptr : in.p;
  const int code = zanver_detect(p, text.size(), flags);
  // A null input is accepted only with length 0; a null pointer with even one byte of text must be
  // refused.
  const bool args_ok = fuzz::known(flags) && (p != nullptr || text.empty());
  FUZZ_CHECK(args_ok ? code >= ZANVER_NONE && code <= ZANVER_BIG5
                     : code == ZANVER_INVALID);
  fuzz::Block out(struct_size);
  const int r = zanver_detect_buffer(
      p, text.size(), flags,
      no_out ? nullptr : static_cast<zanver_detection*>(out.p), struct_size);
  // The struct may be shorter than the full zanver_detection: it is enough that it reaches the end
  // of the implausible field.
  const bool valid =
      args_ok && !no_out &&
      struct_size >= offsetof(zanver_detection, implausible) + sizeof(unsigned);
  FUZZ_CHECK(r == (valid ? ZANVER_OK : ZANVER_INVALID));
  if (valid) {
    // Only the code is copied, because struct_size may be less than sizeof got; the rest of got
    // stays unset and must not be read.
    zanver_detection got;
    std::memcpy(&got, out.p, sizeof got.code);
    FUZZ_CHECK(got.code == code);
  } else {
    // A refused call must leave the whole block at its 0xEE fill, even where struct_size is too
    // small.
    for (std::size_t i = 0; i < struct_size; ++i) {
      FUZZ_CHECK(out.bytes()[i] == 0xEE);
    }
  }
}

void convert_buffer_call(fuzz::Args& a) {
  const int direction = a.number();
  const unsigned flags = a.flags();
  const unsigned nulls = a.byte();
  const std::vector<unsigned char> text = a.bytes(a.size_up_to(2000));
  fuzz::Block in(text.size());
  if (!text.empty()) std::memcpy(in.p, text.data(), text.size());
  fuzz::Block out(a.size_up_to(4100));
  // One byte picks at most one null: remainder 1 drops the input, 2 the output, and 0, 3 and 4
  // neither. A byte of 7 gives 2, so the output is null.
  const void* p = nulls % 5 == 1 ? nullptr : in.p;
  void* o = nulls % 5 == 2 ? nullptr : out.p;
  const std::size_t n =
      zanver_convert_buffer(direction, flags, p, text.size(), o, out.size);
  // A null output is left out of this test because it is no error: the call then only reports the
  // size.
  const bool valid = fuzz::known(flags) && direction >= ZANVER_COPY &&
                     direction <= ZANVER_UTF8_TO_BIG5 &&
                     (p != nullptr || text.empty());
  if (!valid) {
    FUZZ_CHECK(n == REFUSED);
    FUZZ_CHECK(out.size == 0 || out.bytes()[0] == 0xEE);
    return;
  }
  // The bound is on the text's length, not out.size, since n is the full size needed even when the
  // room is smaller.
  FUZZ_CHECK(n <= ZANVER_MAX_OUTPUT(text.size()));
  // The size asked for is the size written.
  const std::size_t again =
      zanver_convert_buffer(direction, flags, p, text.size(), nullptr, 0);
  FUZZ_CHECK(again == n);
}

void reading_rules_call(fuzz::Args& a) {
  const unsigned flags = a.flags();
  const unsigned nulls = a.byte();
  std::vector<unsigned char> text = a.bytes(a.size_up_to(2000));
  fuzz::Block buf(text.size());
  // The call rewrites buf in place, so text keeps the original bytes for both comparisons below.
  if (!text.empty()) std::memcpy(buf.p, text.data(), text.size());
  int ended = 0;
  unsigned char* p = nulls % 5 == 1 ? nullptr : buf.bytes();
  int* e = nulls % 5 == 2 ? nullptr : &ended;
  const std::size_t n = zanver_apply_reading_rules(p, text.size(), e, flags);
  // Unlike the output of zanver_convert_buffer, the ended pointer is required, even for empty
  // text.
  const bool valid =
      fuzz::known(flags) && e != nullptr && (p != nullptr || text.empty());
  if (!valid) {
    FUZZ_CHECK(n == REFUSED);
    FUZZ_CHECK(text.empty() ||
               std::memcmp(buf.p, text.data(), text.size()) == 0);
    return;
  }
  const std::string want = fuzz::delivered(text.data(), text.size());
  FUZZ_CHECK(n == want.size());
  FUZZ_CHECK(n == 0 || std::memcmp(buf.p, want.data(), n) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  fuzz::Args a{data, size};
  // Each turn takes at least the selector byte, which is what brings the loop to its end.
  while (!a.empty()) {
    switch (a.byte() % 3) {
      case 0: detect_calls(a); break;
      case 1: convert_buffer_call(a); break;
      default: reading_rules_call(a); break;
    }
  }
  return 0;
}
