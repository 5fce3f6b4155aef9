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

/* The counts of the page: what the converter writes for each character
 * of the input, by the class of its cell in the display data (1 the same
 * character, 2 folded, 3 no counterpart, 4 a user-defined code, 5 a pair
 * copied as it stands; 6 counts a lead byte left alone at the end).
 * tables holds the classes of the 65536 pairs (lead byte * 256 + second
 * byte), then 256 lead-byte flags, then for Shift-JIS to BIG5 the class of
 * each half-width katakana written alone (256, 0 where the byte is none)
 * and of each kana with a following 0xDE or 0xDF (2 * 256, 0 where they
 * make no one character). The text rules apply as the converter applies
 * them: CR dropped, 0x1A ends. The state carries a lead byte or a kana
 * from one piece to the next. */
enum { TALLY_LONE = 6 };

typedef struct zanver_web_tally {
  int lead;    /* a lead byte awaiting its second byte, or -1 */
  int kana;    /* a half-width katakana awaiting the next byte, or -1 */
  int ended;   /* a 0x1A was met */
  unsigned long long count[8];
} zanver_web_tally;

zanver_web_tally* zanver_web_tally_new(void) {
  zanver_web_tally* t = (zanver_web_tally*)calloc(1, sizeof *t);
  if (t) t->lead = t->kana = -1;
  return t;
}

void zanver_web_tally_free(zanver_web_tally* t) { free(t); }

void zanver_web_tally_feed(zanver_web_tally* t, const unsigned char* tables,
                           const unsigned char* in, size_t size) {
  const unsigned char* classes = tables;
  const unsigned char* leads = tables + 65536;
  const unsigned char* kana_class = leads + 256;
  const unsigned char* marked_class = kana_class + 256;
  int lead = t->lead, kana = t->kana;
  if (t->ended) return;
  for (size_t i = 0; i < size; i++) {
    const unsigned b = in[i];
    if (b == 0x0D) continue;
    if (b == 0x1A) {
      t->ended = 1;
      break;
    }
    if (lead >= 0) {
      t->count[classes[((unsigned)lead << 8) | b]]++;
      lead = -1;
      continue;
    }
    if (kana >= 0) {
      const unsigned k =
          (b == 0xDE || b == 0xDF) ? marked_class[(b - 0xDE) * 256 + (unsigned)kana] : 0;
      if (k) {
        t->count[k]++;
        kana = -1;
        continue;
      }
      t->count[kana_class[kana]]++;
      kana = -1;
    }
    if (leads[b]) {
      lead = (int)b;
    } else if (kana_class[b]) {
      kana = (int)b;
    }
  }
  t->lead = lead;
  t->kana = kana;
}

/* The end of the input: a kana still waiting is written alone, and so is
 * a lead byte. */
void zanver_web_tally_finish(zanver_web_tally* t, const unsigned char* tables) {
  const unsigned char* kana_class = tables + 65536 + 256;
  if (t->kana >= 0) t->count[kana_class[t->kana]]++;
  if (t->lead >= 0) t->count[TALLY_LONE]++;
  t->lead = t->kana = -1;
}

/* A count, as a double for JavaScript (exact below 2^53). */
double zanver_web_tally_count(const zanver_web_tally* t, int k) {
  return (double)t->count[k & 7];
}
