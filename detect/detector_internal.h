#ifndef ZANVER_DETECT_DETECTOR_INTERNAL_H
#define ZANVER_DETECT_DETECTOR_INTERNAL_H

// What lies behind zanver_detector, for the library itself, the program
// and the tests. Outside them the record is opaque: zanver_detector_new
// makes one, and the program keeps its own on the stack through
// init_detector.

#include "zanver_private.h"

// The detection window walked as one code's characters.
struct zanver_detect_walk {
  unsigned pairs;      // lead bytes with a trail byte
  unsigned broken;     // lead bytes with another byte
  unsigned hanzi;      // BIG5 pairs with a lead byte 0xA4..0xF8
  unsigned low;        // of those, with a trail byte 0x40..0x7E
  unsigned char lead;  // a lead byte awaiting the next byte, or 0
};

struct zanver_detector {
  unsigned flags;
  int done;                        // 1 once the answer is known
  int code;                        // zanver_code, once done
  int reason;                      // zanver_reason, once done
  unsigned long long byte_offset;  // offset in the input of the deciding
                                   // byte (ZANVER_REASON_BYTE and
                                   // ZANVER_REASON_IMPLAUSIBLE), counting
                                   // every byte given, CRs too
  int byte_value;                  // that byte, or -1
  int scanned_code;         // the byte scan's decision (zanver_code) with those
                            // two reasons, else ZANVER_NONE
  unsigned implausible;     // ZANVER_IMPLAUSIBLE_* bits, with
                            // ZANVER_REASON_IMPLAUSIBLE; else 0
  unsigned long long seen;  // input bytes taken so far
  unsigned long long counted;  // bytes after the text rules so far
  int scan_code;               // byte scan's answer so far, -1 while undecided
  unsigned long long scan_offset;
  int scan_byte;
  int skip_next;
  int utf8_state;  // -1: not UTF-8; else continuation bytes awaited
  int utf8_long;   // a sequence of 3 or 4 bytes was met
  unsigned char utf8_lead;
  unsigned char utf8_first_cont;
  unsigned char bom_seen;      // how many bytes of EF BB BF matched so far
  unsigned char stopped;       // a 0x1A ended the input
  zanver_detect_walk walk[2];  // [0] SJIS, [1] BIG5, for
                               // ZANVER_DETECT_PLAUSIBLE
};

namespace zanver {

// Sets d up for flags, as zanver_detector_new does.
void init_detector(zanver_detector* d, unsigned flags);

}  // namespace zanver

#endif
