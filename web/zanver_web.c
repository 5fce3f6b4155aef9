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

/* The counts of the page: what the converter writes for each pair of the
 * input, by the letter of the pair's cell in the display data. classes
 * holds 65536 class numbers (lead byte * 256 + second byte), leads 256
 * flags; the text rules apply as the converter applies them (CR dropped,
 * 0x1A ends). The state carries a lead byte from one piece to the next. */
typedef struct zanver_web_tally {
  int lead;    /* a lead byte awaiting its second byte, or -1 */
  int ended;   /* a 0x1A was met */
  unsigned long long count[8];
} zanver_web_tally;

zanver_web_tally* zanver_web_tally_new(void) {
  zanver_web_tally* t = (zanver_web_tally*)calloc(1, sizeof *t);
  if (t) t->lead = -1;
  return t;
}

void zanver_web_tally_free(zanver_web_tally* t) { free(t); }

void zanver_web_tally_feed(zanver_web_tally* t, const unsigned char* classes,
                           const unsigned char* leads, const unsigned char* in,
                           size_t size) {
  int lead = t->lead;
  if (t->ended) return;
  for (size_t i = 0; i < size; i++) {
    const unsigned b = in[i];
    if (lead >= 0) {
      if (b == 0x0D) continue;
      if (b == 0x1A) {
        t->ended = 1;
        break;
      }
      t->count[classes[((unsigned)lead << 8) | b]]++;
      lead = -1;
    } else if (leads[b]) {
      lead = (int)b;
    } else if (b == 0x1A) {
      t->ended = 1;
      break;
    }
  }
  t->lead = lead;
}

/* A count, as a double for JavaScript (exact below 2^53). */
double zanver_web_tally_count(const zanver_web_tally* t, int k) {
  return (double)t->count[k & 7];
}

/* A lead byte still awaiting its second byte at the end: written alone. */
int zanver_web_tally_lead(const zanver_web_tally* t) { return t->lead; }
