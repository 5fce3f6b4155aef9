// The calls on a converter with their arguments from the fuzz input, in
// the order the input gives: zanver_convert and zanver_flush with pieces
// of any size, room of any size (each in a buffer of exactly that size)
// and null pointers; zanver_reset; a unit callback that stops where the
// input says; zanver_max_output for any size; the counts into a struct of
// any size. Each call either refuses its arguments, changing nothing, or
// moves its pointers by what it took and wrote, within the sizes given.

#include "tests/fuzz/fuzz_api_args.h"

namespace {

struct Stopper {
  unsigned left;  // units before the callback stops one; 0: never
  unsigned calls;
};

int stop_at(void* context, int first_byte, int width) {
  Stopper* s = static_cast<Stopper*>(context);
  FUZZ_CHECK(first_byte >= 0 && first_byte <= 255);
  FUZZ_CHECK(width == 1 || width == 2);
  ++s->calls;
  return s->left != 0 && s->calls % s->left == 0;
}

bool is_result(int r) {
  return r == ZANVER_OK || r == ZANVER_OUTPUT_FULL || r == ZANVER_END ||
         r == ZANVER_STOPPED;
}

// zanver_convert (in) or zanver_flush (!in) with the input's arguments.
void convert_call(zanver_converter* c, fuzz::Args& a, bool in) {
  const unsigned nulls = a.byte();
  const std::vector<unsigned char> piece = a.bytes(in ? a.size_up_to(300) : 0);
  fuzz::Block from(piece.size());
  if (!piece.empty()) std::memcpy(from.p, piece.data(), piece.size());
  fuzz::Block to(a.size_up_to(700));
  const unsigned char* p = nulls % 7 == 1 ? nullptr : from.bytes();
  std::size_t p_left = piece.size();
  unsigned char* o = nulls % 7 == 2 ? nullptr : to.bytes();
  std::size_t o_left = to.size;
  const bool no_c = nulls % 7 == 3;
  const bool no_in = nulls % 11 == 4;
  const bool no_left = nulls % 11 == 5;
  const bool no_out = nulls % 13 == 6;
  const bool no_room = nulls % 13 == 7;
  const int r =
      in ? zanver_convert(no_c ? nullptr : c, no_in ? nullptr : &p,
                          no_left ? nullptr : &p_left, no_out ? nullptr : &o,
                          no_room ? nullptr : &o_left)
         : zanver_flush(no_c ? nullptr : c, no_out ? nullptr : &o,
                        no_room ? nullptr : &o_left);
  const bool valid =
      !no_c && !no_out && !no_room && (o != nullptr || to.size == 0) &&
      (!in || (!no_in && !no_left && (p != nullptr || piece.empty())));
  if (!valid) {
    FUZZ_CHECK(r == ZANVER_INVALID);
    FUZZ_CHECK(p_left == piece.size() && o_left == to.size);
    FUZZ_CHECK(to.size == 0 || to.bytes()[0] == 0xEE);
    return;
  }
  FUZZ_CHECK(is_result(r));
  FUZZ_CHECK(o_left <= to.size && p_left <= piece.size());
  if (o != nullptr) FUZZ_CHECK(o == to.bytes() + (to.size - o_left));
  if (in && p != nullptr) {
    FUZZ_CHECK(p == from.bytes() + (piece.size() - p_left));
  }
  if (in && r == ZANVER_OK) FUZZ_CHECK(p_left == 0);
}

void counts_call(zanver_converter* c, fuzz::Args& a, bool counting) {
  const std::size_t struct_size = a.size_up_to(sizeof(zanver_counts) + 16);
  const bool no_out = a.null();
  fuzz::Block out(struct_size);
  const int r = zanver_converter_counts(
      c, no_out ? nullptr : static_cast<zanver_counts*>(out.p), struct_size);
  const bool valid =
      counting && !no_out && struct_size >= sizeof(zanver_counts);
  FUZZ_CHECK(r == (valid ? ZANVER_OK : ZANVER_INVALID));
  if (!valid) {
    for (std::size_t i = 0; i < struct_size; ++i) {
      FUZZ_CHECK(out.bytes()[i] == 0xEE);
    }
    return;
  }
  for (std::size_t i = sizeof(zanver_counts); i < struct_size; ++i) {
    FUZZ_CHECK(out.bytes()[i] == 0);
  }
  zanver_counts n;
  std::memcpy(&n, out.p, sizeof n);
  FUZZ_CHECK(n.converted + n.folded + n.unmapped + n.invalid + n.lone <=
             n.characters);
  FUZZ_CHECK(n.user_defined <= n.converted);
  zanver_counts same;
  FUZZ_CHECK(zanver_get_counts(c, &same) == ZANVER_OK);
  FUZZ_CHECK(std::memcmp(&same, &n, sizeof n) == 0);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  fuzz::Args a{data, size};
  const zanver_direction direction =
      static_cast<zanver_direction>(a.byte() % 8);
  const unsigned flags = a.flags() & fuzz::KNOWN_FLAGS;
  zanver_converter* c = nullptr;
  FUZZ_CHECK(zanver_converter_open(&c, direction, flags) == ZANVER_OK);
  const bool counting = (flags & ZANVER_NO_COUNTS) == 0;
  Stopper stopper{0, 0};
  while (!a.empty()) {
    switch (a.byte() % 8) {
      case 0:
      case 1:
      case 2: convert_call(c, a, true); break;
      case 3: convert_call(c, a, false); break;
      case 4: zanver_reset(a.null() ? nullptr : c); break;
      case 5: {
        stopper.left = a.byte() % 8;
        const bool clear = a.null();
        zanver_set_unit_callback(a.null() ? nullptr : c,
                                 clear ? nullptr : stop_at, &stopper);
        break;
      }
      case 6: {
        const std::size_t n = a.size_up_to(SIZE_MAX);
        const bool no_c = a.null();
        const std::size_t room = zanver_max_output(no_c ? nullptr : c, n);
        if (no_c) FUZZ_CHECK(room == SIZE_MAX);
        break;
      }
      default: counts_call(c, a, counting); break;
    }
  }
  zanver_set_unit_callback(c, nullptr, nullptr);
  unsigned char out[64];
  for (int r = ZANVER_OUTPUT_FULL; r == ZANVER_OUTPUT_FULL;) {
    unsigned char* o = out;
    std::size_t left = sizeof out;
    r = zanver_flush(c, &o, &left);
    FUZZ_CHECK(r == ZANVER_OK || r == ZANVER_OUTPUT_FULL);
  }
  zanver_converter_close(c);
  return 0;
}
