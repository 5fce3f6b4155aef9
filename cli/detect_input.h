#ifndef ZANVER_CLI_DETECT_INPUT_H
#define ZANVER_CLI_DETECT_INPUT_H

#include "io/input_stream.h"
#include "zanver.h"

enum InputKind { NONE = 0, SJIS = 1, BIG5 = 2 };

// Classifies the input from its first byte with the library's detector:
// NONE for UTF-8 text (the byte-order mark, or well-formed UTF-8 with a
// sequence of three or four bytes, or two sequences of any length, over
// the first 64 KiB); otherwise the class of the first decisive byte at a
// character start, when the first 64 KiB read as text of that class's
// code, else the other code when they read well as it, else NONE (another
// code, such as GB2312, EUC-JP, EUC-KR, Latin-2 or Cyrillic). Leaves the
// stream right after the byte that made the answer certain: the decisive
// byte or the end of the 64 KiB, whichever comes later, or the end of the
// input. What the detector found goes to *found when it is not null.
// When the detector can't be had (memory ran out), NONE, with
// *out_of_memory set when it is not null.
InputKind detect_code(InputStream* in, zanver_detection* found = nullptr,
                      bool* out_of_memory = nullptr);

// True when the input must be copied byte for byte: its first bytes as
// stored (before the reading rules) are a UTF-16 or UTF-32 byte-order
// mark, or one byte in eight of its first 64 KiB is 0x00. Reads those
// bytes (input_peek_stored_start), which the next reads deliver again.
// When it is true, what the detector found goes to *found, and the first
// four bytes (0 for those the input lacks) to first. False, with
// *out_of_memory set, when the detector can't be had.
bool detect_as_stored(InputStream* in, zanver_detection* found,
                      unsigned char first[4], bool* out_of_memory);

#endif
