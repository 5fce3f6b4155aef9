#ifndef ZANVER_DETECT_DETECT_CODE_H
#define ZANVER_DETECT_DETECT_CODE_H

#include "io/text_stream.h"

enum InputKind { NONE = 0, SJIS = 1, BIG5 = 2 };

// Classifies the input from its first byte: NONE for UTF-8 text (the
// byte-order mark, or well-formed UTF-8 with a sequence of three or four
// bytes over the first 64 KiB); otherwise the class of the first decisive
// byte at a character start. Leaves the stream wherever it stopped: after
// the decisive byte once the UTF-8 check has failed, or at the end of what
// it had to read.
InputKind detect_code(TextStream* in);

#endif
