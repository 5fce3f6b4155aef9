#ifndef ZANVER_DETECT_DETECT_CODE_H
#define ZANVER_DETECT_DETECT_CODE_H

#include "io/text_stream.h"

enum InputKind { NONE = 0, SJIS = 1, BIG5 = 2 };

// Classifies the input from its first byte, examining the byte at each
// character start up to the first decisive one. Leaves the stream wherever
// it stopped.
InputKind detect_code(TextStream* in);

#endif
