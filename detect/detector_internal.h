#ifndef ZANVER_DETECT_DETECTOR_INTERNAL_H
#define ZANVER_DETECT_DETECTOR_INTERNAL_H

// What lies behind zanver_detector, for the library itself, the program
// and the tests. Outside them the record is opaque: zanver_detector_new
// makes one, and the program keeps its own on the stack through
// init_detector.

#include "zanver.h"

struct zanver_detector {
  unsigned flags;
  int done;           // 1 once the answer is known
  int code;           // zanver_code, once done
  int reason;         // zanver_reason, once done
  unsigned long long byte_offset;  // offset in the input of the deciding
                                   // byte (ZANVER_REASON_BYTE), counting
                                   // every byte given, CRs too
  int byte_value;     // that byte, or -1
  unsigned long long seen;         // input bytes taken so far
  unsigned long long counted;      // bytes after the text rules so far
  int scan_code;      // byte scan's answer so far, -1 while undecided
  unsigned long long scan_offset;
  int scan_byte;
  int skip_next;
  int utf8_state;     // -1: not UTF-8; else continuation bytes awaited
  int utf8_long;      // a sequence of 3 or 4 bytes was met
  unsigned char utf8_lead;
  unsigned char utf8_first_cont;
  unsigned char bom_seen;  // how many bytes of EF BB BF matched so far
  unsigned char stopped;   // a 0x1A ended the input
};

namespace zanver {

// Sets d up for flags, as zanver_detector_new does.
void init_detector(zanver_detector* d, unsigned flags);

}  // namespace zanver

#endif
