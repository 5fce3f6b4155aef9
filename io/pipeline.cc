// Converting on several threads (io/DESIGN.md); filled in below.
#include "io/pipeline.h"
