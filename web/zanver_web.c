/* What the page's worker needs beside the library's own calls: a detector
 * on the heap and its answer field by field, since JavaScript cannot read
 * a C structure's layout. */
#include <stdlib.h>

#include "zanver.h"

zanver_detector* zanver_web_detector_new(unsigned flags) {
  zanver_detector* d = (zanver_detector*)malloc(sizeof *d);
  if (d) zanver_detect_init(d, flags);
  return d;
}

void zanver_web_detector_free(zanver_detector* d) { free(d); }

int zanver_web_detector_reason(const zanver_detector* d) { return d->reason; }

/* The deciding byte's offset; a double holds every offset of a file a
 * browser can read exactly. */
double zanver_web_detector_offset(const zanver_detector* d) {
  return (double)d->byte_offset;
}

int zanver_web_detector_byte(const zanver_detector* d) { return d->byte_value; }
