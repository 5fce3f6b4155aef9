/* libzanver's calls for the zanver program alone: not installed, not
 * exported from the shared library, and free to change in any version.
 * The program (cli/, io/) reaches the library through zanver.h and this
 * header only. */
#ifndef ZANVER_PRIVATE_H
#define ZANVER_PRIVATE_H

#include "zanver.h"

#ifdef __cplusplus
extern "C" {
#endif

/* Never use the kernel chosen for the processor (AVX2), even where it has
 * it: the build's baseline kernel (SSE2, NEON or the portable one) writes
 * the same bytes; for trying both on one processor. Allowed wherever flags
 * are, the one bit zanver.h keeps for it. */
#define ZANVER_NO_WIDE 0x20u

/* The input bytes d has taken so far: zanver_detect_feed takes bytes only
 * up to the one that makes its answer certain, so a caller that goes on
 * with the rest of its buffer starts there. 0 for a null d. */
unsigned long long zanver_detector_taken(const zanver_detector* d);

/* Room zanver_screen_text needs at out for size bytes: at most 4 bytes of
 * UTF-8 for each byte, and for what is kept from the call before. */
#define ZANVER_SCREEN_ROOM(size) (4 * ((size_t)(size) + 1))

/* The code of zanver_screen_text for UTF-8 (what ZANVER_BIG5_TO_UTF8 and
 * ZANVER_SJIS_TO_UTF8 write), beside ZANVER_SJIS and ZANVER_BIG5. */
#define ZANVER_SCREEN_UTF8 3

/* Turns size bytes of code (ZANVER_SJIS, ZANVER_BIG5 or ZANVER_SCREEN_UTF8)
 * at in, as the converters write them, into the UTF-8 of the characters
 * they stand for, at out: Shift-JIS as the PC-98 shows it (its box pieces,
 * the user-defined codes as the hanzi they stand for, half-width
 * katakana), BIG5 with the extension area 0xC6A1..0xC8FE, UTF-8 as it is.
 * Bytes 0x00..0x7F are themselves; a byte or pair that stands for no
 * character is U+FFFD, one for the pair, and so is each maximal part of an
 * ill-formed UTF-8 sequence. A lead byte (in UTF-8 the start of a
 * sequence) that ends the bytes given is kept in *pending (start with -1)
 * for the next call, so a pair split between two calls comes out whole; a
 * call with in null and size 0 ends the text, writing U+FFFD for what is
 * still kept and setting *pending back to -1.
 * Returns the bytes stored at out, which has ZANVER_SCREEN_ROOM(size)
 * bytes; (size_t)-1, with nothing done, for a code out of range, a null
 * pending or out, a *pending that is neither -1 nor a state this call
 * leaves for code, or a null in with a size. Holds no state of its own:
 * any thread. */
size_t zanver_screen_text(int code, int* pending, const void* in, size_t size,
                          void* out);

#ifdef __cplusplus
}
#endif

#endif
