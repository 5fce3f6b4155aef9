#include "convert/sjis_to_big5.h"

void convert_sjis_to_big5(TextStream* in, TextStream* out) {
  for (int c = read_byte(in); c != END_OF_INPUT; c = read_byte(in)) {
    write_byte(out, static_cast<unsigned char>(c));
  }
}
