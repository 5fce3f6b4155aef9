// The calls on a detector with their arguments from the fuzz input, in
// the order the input gives: pieces of any size (in buffers of exactly
// that size) and null pointers to zanver_detect_feed, zanver_detect_finish,
// and the result into a struct of any size. Once the detector has
// answered it keeps its answer; the result agrees with it, and writes
// nothing past the struct_size given.

#include "tests/fuzz/fuzz_api_args.h"

namespace {

// A result struct must reach at least to the end of the implausible member; the result call below
// has to refuse any shorter size.
constexpr std::size_t MIN_DETECTION =
    offsetof(zanver_detection, implausible) + sizeof(unsigned);

bool is_code(int r) {
  return r == ZANVER_NONE || r == ZANVER_SJIS || r == ZANVER_BIG5;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  fuzz::Args a{data, size};
  zanver_detector* d = nullptr;
  FUZZ_CHECK(zanver_detector_open(&d, a.flags() & fuzz::KNOWN_FLAGS) ==
             ZANVER_OK);
  // This mirrors the detector's state: ZANVER_DETECT_NEED_MORE until a feed or finish gives a
  // code, and that code from then on.
  int answer = ZANVER_DETECT_NEED_MORE;
  unsigned long long fed = 0;
  while (!a.empty()) {
    switch (a.byte() % 4) {
      case 0:
      case 1: {
        const bool no_data = a.null();
        const std::vector<unsigned char> piece = a.bytes(a.size_up_to(600));
        fuzz::Block block(piece.size());
        if (!piece.empty()) std::memcpy(block.p, piece.data(), piece.size());
        // The taken count is a running total, so what one feed consumed is the difference between
        // the values before and after it.
        const unsigned long long before = zanver_detector_taken(d);
        const int r =
            zanver_detect_feed(d, no_data ? nullptr : block.p, piece.size());
        const unsigned long long taken = zanver_detector_taken(d) - before;
        // A null piece adds nothing, whatever its size. The feed doesn't answer ZANVER_INVALID to
        // it: it returns the state it already had or a code, with no bytes taken.
        if (!no_data) fed += piece.size();
        FUZZ_CHECK(r == ZANVER_DETECT_NEED_MORE || is_code(r));
        if (answer != ZANVER_DETECT_NEED_MORE) {
          FUZZ_CHECK(r == answer && taken == 0);
        }
        FUZZ_CHECK(taken <= (no_data ? 0 : piece.size()));
        // An undecided detector must have consumed the whole piece. One that decides may stop
        // early, so in that case only the upper limit above holds.
        if (r == ZANVER_DETECT_NEED_MORE) {
          FUZZ_CHECK(taken == (no_data ? 0 : piece.size()));
        }
        answer = r;
        break;
      }
      case 2: {
        const int r = zanver_detect_finish(d);
        FUZZ_CHECK(is_code(r));
        // Finish turns an undecided state into a code, possibly ZANVER_NONE, but may not alter an
        // earlier answer. Feeds that come after it must repeat that code and take nothing.
        if (answer != ZANVER_DETECT_NEED_MORE) FUZZ_CHECK(r == answer);
        answer = r;
        break;
      }
      default: {
        const std::size_t struct_size =
            a.size_up_to(sizeof(zanver_detection) + 16);
        const bool no_out = a.null();
        const bool no_d = a.null();
        fuzz::Block out(struct_size);
        const int r = zanver_detector_get(
            no_d ? nullptr : d,
            no_out ? nullptr : static_cast<zanver_detection*>(out.p),
            struct_size);
        const bool valid = !no_out && !no_d && struct_size >= MIN_DETECTION;
        if (!valid) {
          FUZZ_CHECK(r == ZANVER_INVALID);
          for (std::size_t i = 0; i < struct_size; ++i) {
            FUZZ_CHECK(out.bytes()[i] == 0xEE);
          }
          break;
        }
        // Asking before there is an answer is no error: the call returns 0 and still fills the
        // struct.
        FUZZ_CHECK(r == (answer == ZANVER_DETECT_NEED_MORE ? 0 : 1));
        zanver_detection got;
        // The struct given may be shorter than got, so got is zeroed first and the members beyond
        // struct_size have a defined value.
        std::memset(&got, 0, sizeof got);
        std::memcpy(&got, out.p,
                    struct_size < sizeof got ? struct_size : sizeof got);
        for (std::size_t i = sizeof got; i < struct_size; ++i) {
          FUZZ_CHECK(out.bytes()[i] == 0);
        }
        if (r == 1) {
          FUZZ_CHECK(got.code == answer);
          // The offset is bounded by all bytes fed so far, not by the last piece. Equality is
          // allowed, as when nothing was fed and both are 0.
          FUZZ_CHECK(got.byte_offset <= fed);
        } else {
          FUZZ_CHECK(got.code == ZANVER_NONE && got.byte_value == -1);
        }
        zanver_detection whole;
        FUZZ_CHECK(zanver_detector_result(d, &whole) == r);
        // Only the part both structs have is compared, because a short struct_size leaves the rest
        // of got at the zeros set above.
        FUZZ_CHECK(std::memcmp(&whole, &got,
                               struct_size < sizeof got ? struct_size
                                                        : sizeof got) == 0);
        break;
      }
    }
  }
  zanver_detector_close(d);
  return 0;
}
