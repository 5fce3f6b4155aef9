#include "io/text_stream.h"

int main() { end_run(0); }
