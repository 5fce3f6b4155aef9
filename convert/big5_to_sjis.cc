#include "convert/big5_to_sjis.h"

void convert_big5_to_sjis(TextStream* in, TextStream* out) {
  for (int c = read_byte(in); c != END_OF_INPUT; c = read_byte(in)) {
    write_byte(out, static_cast<unsigned char>(c));
  }
}
