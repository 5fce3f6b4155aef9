#ifndef ZANVER_CONVERT_CONVERT_SETTINGS_H
#define ZANVER_CONVERT_CONVERT_SETTINGS_H

namespace zanver {

// What a converter is told when it starts; nothing changes it afterwards.
struct ConvertSettings {
  bool user_chars;   // BIG5 hanzi that JIS lacks as PC-98 user-defined codes
  bool space_subst;  // the target's full-width space in place of "**"
  bool crlf;         // every LF written as CR LF
  bool wide;         // the AVX-512 code; only where cpu_has_wide_blocks()
};

// One character of the input as the converters step through it: the bytes
// it takes, the bytes written for it, and its width on screen.
struct Unit {
  unsigned char out[4];
  unsigned char out_size;
  unsigned char in_size;
  unsigned char first;  // its first input byte
  unsigned char width;  // 1 or 2 cells
};

}  // namespace zanver

#endif
