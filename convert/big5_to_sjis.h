#ifndef ZANVER_CONVERT_BIG5_TO_SJIS_H
#define ZANVER_CONVERT_BIG5_TO_SJIS_H

#include "io/text_stream.h"

// Converts BIG5 text to SJIS, character by character, from in to out.
// Reads run_options.user_chars (-u) and run_options.space_subst (-s).
void convert_big5_to_sjis(TextStream* in, TextStream* out);

#endif
