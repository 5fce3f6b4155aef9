#include "detect/detect_code.h"

InputKind detect_code(TextStream*) { return NONE; }
