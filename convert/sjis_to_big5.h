#ifndef ZANVER_CONVERT_SJIS_TO_BIG5_H
#define ZANVER_CONVERT_SJIS_TO_BIG5_H

#include "io/text_stream.h"

// Converts SJIS text to BIG5, character by character, from in to out; a
// half-width katakana is written as its full-width form, with a following
// voiced or semi-voiced mark where the two make one character.
// The PC-98 user-defined area is always converted; reads
// run_options.space_subst (-s).
void convert_sjis_to_big5(TextStream* in, TextStream* out);

#endif
