#ifndef ZANVER_CONVERT_BYTE_RANGES_H
#define ZANVER_CONVERT_BYTE_RANGES_H

// The byte classes of the two codes, written once, and the facts about
// them that the converters and the tables rely on, checked when this
// header is compiled (convert/DESIGN.md says why each matters).
//
//   BIG5       lead  0xA1..0xFE           trail 0x40..0x7E, 0xA1..0xFE
//   Shift-JIS  lead  0x81..0x9F, 0xE0..0xEE, 0xF0..0xFC
//                                         trail 0x40..0x7E, 0x80..0xFC
//              rows of SjisToBig5Table: 0x81..0x9F, 0xE0..0xEA, 0xED, 0xEE
//              PC-98 user-defined area: 0xEB9F..0xEBFC, 0xEC40..0xEC9E
//                                       without 0xEC7F
//              Windows lead bytes 0xF0..0xFC: the user area 0xF0..0xF9,
//                and the IBM extension 0xFA40..0xFC4B (IbmExtensionTable)
//
// Every other byte where a character starts is a single-byte character.

namespace zanver {

constexpr bool is_big5_lead_byte(unsigned b) { return b >= 0xA1 && b <= 0xFE; }
constexpr bool is_big5_trail_byte(unsigned b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0xA1 && b <= 0xFE);
}
constexpr bool is_sjis_lead_byte(unsigned b) {
  return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xEE) ||
         (b >= 0xF0 && b <= 0xFC);
}
constexpr bool is_sjis_trail_byte(unsigned b) {
  return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}
// Lead bytes with a row in SjisToBig5Table.
constexpr bool has_sjis_table_row(unsigned lead) {
  return (lead >= 0x81 && lead <= 0x9F) || (lead >= 0xE0 && lead <= 0xEA) ||
         lead == 0xED || lead == 0xEE;
}
// The Windows lead bytes, which have no row in SjisToBig5Table.
constexpr bool is_windows_lead_byte(unsigned lead) {
  return lead >= 0xF0 && lead <= 0xFC;
}
// The codes of IbmExtensionTable, for a lead and a trail byte.
constexpr bool is_ibm_extension_code(unsigned lead, unsigned trail) {
  return lead == 0xFA || lead == 0xFB || (lead == 0xFC && trail <= 0x4B);
}
constexpr bool is_user_code(unsigned lead, unsigned trail) {
  return (lead == 0xEB && trail >= 0x9F && trail <= 0xFC) ||
         (lead == 0xEC && trail >= 0x40 && trail <= 0x9E && trail != 0x7F);
}

namespace byte_ranges_check {

constexpr unsigned count_bytes(bool (*in_class)(unsigned)) {
  unsigned n = 0;
  for (unsigned b = 0; b < 256; ++b) n += in_class(b) ? 1u : 0u;
  return n;
}
constexpr unsigned count_ibm_extension_codes() {
  unsigned n = 0;
  for (unsigned l = 0; l < 256; ++l) {
    for (unsigned t = 0; t < 256; ++t) {
      n += is_windows_lead_byte(l) && is_sjis_trail_byte(t) &&
                   is_ibm_extension_code(l, t)
               ? 1u
               : 0u;
    }
  }
  return n;
}
constexpr unsigned count_user_codes() {
  unsigned n = 0;
  for (unsigned t = 0; t < 256; ++t) {
    n += (is_user_code(0xEB, t) ? 1u : 0u) + (is_user_code(0xEC, t) ? 1u : 0u);
  }
  return n;
}
// The bytes that the reading and writing rules treat on their own (LF is
// written as CR LF, CR is dropped, 0x1A ends the input) are single bytes
// in both codes: never a lead byte, never a trail byte.
constexpr bool is_text_rule_byte_free(bool (*in_class)(unsigned)) {
  return !in_class(0x0A) && !in_class(0x0D) && !in_class(0x1A);
}

// The tables' shapes follow from the classes.
static_assert(count_bytes(is_big5_lead_byte) == 94, "BIG5 table rows");
static_assert(count_bytes(is_big5_trail_byte) == 157, "BIG5 table row length");
static_assert(count_bytes(has_sjis_table_row) == 44, "SJIS table rows");
static_assert(count_bytes(is_sjis_trail_byte) == 188, "SJIS table row length");
static_assert(count_user_codes() == 188, "user-defined codes");
static_assert(count_ibm_extension_codes() == 388, "IBM extension codes");
// Every lead byte is one of three kinds: a row of SjisToBig5Table, a row of
// the user-defined area, or a Windows lead byte.
static_assert(count_bytes([](unsigned b) {
                return is_sjis_lead_byte(b) !=
                       (has_sjis_table_row(b) || b == 0xEB || b == 0xEC ||
                        is_windows_lead_byte(b));
              }) == 0,
              "SJIS lead bytes: table rows, user area, Windows lead bytes");
static_assert(is_text_rule_byte_free(is_big5_lead_byte) &&
                  is_text_rule_byte_free(is_big5_trail_byte) &&
                  is_text_rule_byte_free(is_sjis_lead_byte) &&
                  is_text_rule_byte_free(is_sjis_trail_byte),
              "LF, CR and 0x1A are single bytes in both codes");
// (The byte sets the block kernels test, written as ranges after an XOR,
// are checked against these predicates in convert/kernels/directions.h.)

}  // namespace byte_ranges_check

}  // namespace zanver

#endif
