// Fuzzes the round trip: BIG5 text of characters that map both ways,
// converted to SJIS and back, must come back byte for byte (its LFs as
// CR LF). The fuzz bytes are mapped onto such text: a byte below 0x80 is
// that ASCII byte (CR and 0x1A left out, since the reading rules remove
// them), a byte from 0x80 on picks, with the byte after it, one BIG5 code
// from the list of two-way codes. The first byte chooses -u (bit 0) and -s
// (bit 1); with -u the codes whose SJIS cell is a PC-98 user-defined
// character are two-way too. The next three bytes choose the streams'
// buffer sizes (fuzz::take_sizes).

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "convert/lookup.h"
#include "tests/fuzz/fuzz_support.h"

namespace {

bool is_sjis_lead(unsigned c) {
  return (c >= 0x81 && c <= 0x9F) || (c >= 0xE0 && c <= 0xEE);
}
bool is_sjis_trail(unsigned t) {
  return (t >= 0x40 && t <= 0x7E) || (t >= 0x80 && t <= 0xFC);
}
bool is_user_area(unsigned lead, unsigned trail) {
  if (lead == 0xEB) return trail >= 0x9F && trail <= 0xFC;
  if (lead == 0xEC) return trail >= 0x40 && trail <= 0x9E && trail != 0x7F;
  return false;
}

struct TwoWay {
  std::vector<std::uint16_t> plain;      // without -u
  std::vector<std::uint16_t> with_user;  // with -u
};

// Every BIG5 cell b whose SJIS cell s is a code that maps back to b.
TwoWay find_two_way_codes() {
  TwoWay codes;
  for (unsigned lead = 0xA1; lead <= 0xFE; ++lead) {
    for (unsigned trail = 0x40; trail <= 0xFE; ++trail) {
      if (trail > 0x7E && trail < 0xA1) continue;
      const zanver::CodeCell s = zanver::lookup_big5_to_sjis(lead, trail);
      if (!is_sjis_lead(s.first) || !is_sjis_trail(s.second)) continue;
      const bool user = is_user_area(s.first, s.second);
      if (!user && (s.first == 0xEB || s.first == 0xEC)) continue;
      const zanver::CodeCell back =
          user ? zanver::lookup_user_char(s.first, s.second)
               : zanver::lookup_sjis_to_big5(s.first, s.second);
      if (back.first != lead || back.second != trail) continue;
      const std::uint16_t code = static_cast<std::uint16_t>(lead << 8 | trail);
      codes.with_user.push_back(code);
      if (!user) codes.plain.push_back(code);
    }
  }
  return codes;
}

const TwoWay& two_way_codes() {
  static const TwoWay codes = [] {
    TwoWay c = find_two_way_codes();
    std::fprintf(stderr, "two-way BIG5 codes: %zu, with -u: %zu\n",
                 c.plain.size(), c.with_user.size());
    // All 188 PC-98 user-defined characters come back with -u.
    FUZZ_CHECK(c.with_user.size() - c.plain.size() == 188);
    FUZZ_CHECK(c.plain.size() > 5000);
    return c;
  }();
  return codes;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data,
                                      std::size_t size) {
  const TwoWay& codes = two_way_codes();
  if (size == 0) return 0;
  const bool user_chars = (data[0] & 1) != 0;
  const bool space_subst = (data[0] & 2) != 0;
  const std::vector<std::uint16_t>& list =
      user_chars ? codes.with_user : codes.plain;
  ++data;
  --size;
  fuzz::BufferSizes sizes;
  if (!fuzz::take_sizes(&data, &size, &sizes)) return 0;

  std::string big5, want;
  for (std::size_t i = 0; i < size; ++i) {
    const std::uint8_t b = data[i];
    if (b < 0x80) {
      if (b == fuzz::CR || b == fuzz::EOF_MARK) continue;
      big5.push_back(static_cast<char>(b));
      if (b == fuzz::LF) want.push_back('\r');
      want.push_back(static_cast<char>(b));
      continue;
    }
    const std::size_t next = i + 1 < size ? data[++i] : 0;
    const std::uint16_t code = list[((b & 0x7Fu) << 8 | next) % list.size()];
    for (const char c :
         {static_cast<char>(code >> 8), static_cast<char>(code & 0xFF)}) {
      big5.push_back(c);
      want.push_back(c);
    }
  }
  const auto* bytes = reinterpret_cast<const std::uint8_t*>(big5.data());
  const std::string sjis = fuzz::convert(
      ZANVER_BIG5_TO_SJIS, bytes, big5.size(), user_chars, space_subst, sizes);
  const std::string back = fuzz::convert(
      ZANVER_SJIS_TO_BIG5, reinterpret_cast<const std::uint8_t*>(sjis.data()),
      sjis.size(), user_chars, space_subst, sizes);
  FUZZ_CHECK(back == want);
  return 0;
}
