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
  unsigned hanzi;      // the code's hanzi or kanji: BIG5 pairs with a lead
                       // byte 0xA4..0xF8, SJIS pairs 0x889F..0x9FFC and
                       // 0xE040..0xEAA4
  unsigned level1;     // of those, in level 1: BIG5 up to 0xC67E, SJIS up
                       // to 0x9872
  unsigned low;        // of the BIG5 ones, with a trail byte 0x40..0x7E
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
  int utf8_multi;  // sequences of 2 to 4 bytes met, counted up to 2
  unsigned char utf8_lead;
  unsigned char utf8_first_cont;
  unsigned char bom_seen;      // how many bytes of EF BB BF matched so far
  unsigned char stopped;       // a 0x1A ended the input
  zanver_detect_walk walk[2];  // [0] SJIS, [1] BIG5, for
                               // ZANVER_DETECT_PLAUSIBLE
  // ZANVER_DETECT_UTF16, over the bytes as given: the test is settled
  // (utf16 not UTF16_OPEN) once it is certain, at the latest at the end of
  // the window or of the input. The rest of the detection may have its
  // answer (done) before; the detector answers once both have.
  int utf16;                     // Utf16State (zanver_detect.cc)
  unsigned long long stored;     // bytes as given, looked at so far
  unsigned long long nuls;       // of those, 0x00 bytes
  unsigned char stored_head[4];  // the first four of them
};

namespace zanver {

// Sets d up for flags, as zanver_detector_open does.
void init_detector(zanver_detector* d, unsigned flags);
// Gives d the next size bytes (bytes may be null when size is 0); nothing
// once d has answered.
void feed_detector(zanver_detector* d, const unsigned char* bytes, size_t size);
// The end of the input: d answers.
void finish_detector(zanver_detector* d);

}  // namespace zanver

#endif
