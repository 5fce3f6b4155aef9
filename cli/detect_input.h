#ifndef ZANVER_CLI_DETECT_INPUT_H
#define ZANVER_CLI_DETECT_INPUT_H

#include "io/text_stream.h"

enum InputKind { NONE = 0, SJIS = 1, BIG5 = 2 };

// Classifies the input from its first byte with the library's detector:
// NONE for UTF-8 text (the byte-order mark, or well-formed UTF-8 with a
// sequence of three or four bytes over the first 64 KiB); otherwise the
// class of the first decisive byte at a character start, when the first
// 64 KiB read as text of that class's code, else NONE (another code, such
// as GB2312, EUC-JP or EUC-KR). Leaves the stream right after the byte
// that made the answer certain: the decisive byte or the end of the
// 64 KiB, whichever comes later, or the end of the input.
InputKind detect_code(TextStream* in);

#endif
