/* libzanver: BIG5 <-> Shift-JIS (PC-98) conversion as a C library.
 *
 * The library holds no global state, does no I/O and never ends the
 * process. Its tables are constant and shared: any number of converters
 * and detectors may run at once on different threads. Nothing is allocated
 * on the per-byte path; zanver_open and zanver_detector_new allocate the
 * state once.
 *
 * Threads: every call may be made from any thread. A converter or a
 * detector is one thread's at a time: calls on the same one must not
 * overlap (lock around them to share one); calls on different ones, and
 * the calls that take none (zanver_detect, zanver_convert_buffer, the
 * version calls), never interfere. The unit callback runs on the thread
 * that called zanver_convert or zanver_flush, inside that call; it must not
 * call back into the same converter.
 *
 * Bad arguments: a null converter or detector, or a null pointer where the
 * call needs one, is refused with the call's own answer (given with each
 * call below: ZANVER_INVALID, NULL with errno, (size_t)-1, or nothing
 * done), never by a crash. What cannot be checked is undefined as it is
 * for free(3): a pointer the library did not give, one already closed or
 * freed (closing twice), or buffers smaller than their sizes say.
 *
 * Byte classes, as the whole library reads them:
 *   BIG5:      lead bytes 0xA1..0xFE, trail bytes 0x40..0x7E and 0xA1..0xFE
 *   Shift-JIS: lead bytes 0x81..0x9F, 0xE0..0xEE and 0xF0..0xFC (Windows:
 *              the user area and the IBM extension 0xFA40..0xFC4B), trail
 *              bytes 0x40..0x7E and 0x80..0xFC
 * Every other byte where a character starts is a single-byte character.
 */
#ifndef ZANVER_H
#define ZANVER_H

#include <stddef.h>

#ifdef __cplusplus
extern "C" {
#endif

#if defined(_WIN32) && defined(ZANVER_SHARED_BUILD)
#define ZANVER_API __declspec(dllexport)
#elif defined(__GNUC__)
#define ZANVER_API __attribute__((visibility("default")))
#else
#define ZANVER_API
#endif

/* ---- Version ---------------------------------------------------------- */

/* The numbers are put in by the build from its project version; the
 * header the build installs carries them. */
/* clang-format off */
#define ZANVER_VERSION_MAJOR @PROJECT_VERSION_MAJOR@
#define ZANVER_VERSION_MINOR @PROJECT_VERSION_MINOR@
#define ZANVER_VERSION_PATCH @PROJECT_VERSION_PATCH@
/* clang-format on */
/* major * 10000 + minor * 100 + patch, for compile-time checks. */
#define ZANVER_VERSION_NUMBER                                  \
  (ZANVER_VERSION_MAJOR * 10000 + ZANVER_VERSION_MINOR * 100 + \
   ZANVER_VERSION_PATCH)

/* The version of the library actually linked: ZANVER_VERSION_NUMBER's form,
 * and "2.0.0"'s form. */
ZANVER_API int zanver_version_number(void);
ZANVER_API const char* zanver_version_string(void);

/* ---- Flags, shared by detection and conversion ------------------------ */

/* The MS-DOS text rules: every CR (0x0D) of the input is dropped, the
 * first 0x1A ends the input, and every LF is written as CR LF. */
#define ZANVER_DOS_TEXT 0x1u
/* Write the 188 BIG5 hanzi that Japanese sets lack as PC-98 user-defined
 * codes (BIG5 to Shift-JIS only). */
#define ZANVER_USER_CHARS 0x2u
/* Write the target's full-width space instead of the marker "**" for a
 * character without a counterpart. */
#define ZANVER_FULLWIDTH_SPACE 0x4u
/* Detection only: an input that starts with the UTF-8 byte-order mark, or
 * whose first 64 KiB (after the text rules, with ZANVER_DOS_TEXT; the
 * whole input when shorter) are well-formed UTF-8 holding a sequence of
 * three or four bytes or at least two sequences of two or more bytes, is
 * neither code (ZANVER_NONE). A sequence cut by the 64 KiB window's end
 * counts as well-formed (but not as a sequence of its length); one cut by
 * the end of a shorter input does not. */
#define ZANVER_DETECT_UTF8 0x8u
/* Detection only: a decision of the byte scan for BIG5 or SJIS stands only
 * when the same 64 KiB window (the whole input when shorter) reads as text
 * of that code; otherwise the input is neither code (ZANVER_NONE, reason
 * ZANVER_REASON_IMPLAUSIBLE). The window is walked from its first byte in
 * the decided code's characters, a lead byte taking the byte after it
 * along (a lead byte that is the window's last byte is not counted), and
 * the lead bytes are counted as pairs (the next byte is a trail byte) or
 * broken (it is not). It is not that code when
 *   ZANVER_IMPLAUSIBLE_BROKEN_LEADS: at least 4 lead bytes are broken, and
 *     more than one in five of all lead bytes; or
 *   ZANVER_IMPLAUSIBLE_NO_LOW_TRAILS (BIG5 only): at least 32 pairs have a
 *     lead byte 0xA4..0xF8 (the hanzi, without the symbols of 0xA1..0xA3
 *     and the box pieces of 0xF9), and fewer than one in sixteen of those
 *     has a trail byte 0x40..0x7E. BIG5 text has 25 to 50 % of them; the
 *     EUC codes (GB2312, EUC-JP, EUC-KR), whose bytes BIG5 takes as its
 *     own lead and trail bytes, have none; or
 *   ZANVER_IMPLAUSIBLE_FEW_LEVEL1: at least 2 of the code's hanzi or kanji
 *     are in the window, and fewer than one in three of them is in level
 *     1, the common characters. BIG5: the pairs with a lead byte
 *     0xA4..0xF8 as above, level 1 up to 0xC67E. Shift-JIS: the pairs
 *     0x889F..0x9FFC and 0xE040..0xEAA4, level 1 up to 0x9872. BIG5 and
 *     Shift-JIS prose is 90 % level 1 or more; the letters of Cyrillic,
 *     Greek or Central European text that fall on lead and trail bytes
 *     make rare characters.
 * When the scan's code is not plausible, the other code is the answer
 * (reason ZANVER_REASON_OTHER_CODE) if the same walk of the window as that
 * code finds at least 32 of its hanzi or kanji, no broken lead byte, and
 * passes every test above; else ZANVER_NONE. */
#define ZANVER_DETECT_PLAUSIBLE 0x80u
/* Detection only: an input that starts with FF FE, FE FF or 00 00 FE FF
 * (a byte-order mark of UTF-16 or UTF-32), or whose first 64 KiB as given
 * (before the text rules, with ZANVER_DOS_TEXT; the whole input when
 * shorter) hold at least one 0x00 byte in eight, is neither code
 * (ZANVER_NONE, reasons ZANVER_REASON_UTF16_BOM and
 * ZANVER_REASON_NUL_BYTES), whatever the other tests would find: the text
 * rules would damage it (a CR byte dropped, the text ended at a 0x1A), so
 * copy it with ZANVER_COPY_AS_STORED. This test comes before every other:
 * the detector answers only once it is settled (by the mark, by enough
 * 0x00 bytes, by too many others, or at the window's end), and
 * zanver_detector_taken counts the bytes it looked at. */
#define ZANVER_DETECT_UTF16 0x100u

/* ---- Detection -------------------------------------------------------- */

/* The byte scan examines the input's bytes from the first: 0x81..0x9F
 * decide SJIS; 0xA1..0xDF and 0xEF..0xFF decide BIG5; after 0xE0..0xEE,
 * lead bytes of both codes, the next byte is skipped unseen; any other
 * byte (0x00..0x80, 0xA0) is a single byte in both and the next byte is
 * examined. The first decisive byte examined decides. With
 * ZANVER_DOS_TEXT the scan sees the input as the text rules deliver it (no
 * CRs, nothing from the first 0x1A on). */

/* What the input holds. */
typedef enum zanver_code {
  ZANVER_NONE = 0, /* neither code, or nothing decisive */
  ZANVER_SJIS = 1,
  ZANVER_BIG5 = 2
} zanver_code;

/* Why detection answered as it did. */
typedef enum zanver_reason {
  ZANVER_REASON_NOTHING = 0,     /* no decisive byte up to the end */
  ZANVER_REASON_BYTE = 1,        /* the first decisive byte (see byte_offset) */
  ZANVER_REASON_UTF8_BOM = 2,    /* starts with EF BB BF */
  ZANVER_REASON_UTF8 = 3,        /* well-formed UTF-8 over its window */
  ZANVER_REASON_IMPLAUSIBLE = 4, /* the byte scan decided scanned_code (see
                                    byte_offset), but the window does not
                                    read as that code (the tests failed:
                                    implausible), nor as the other one */
  ZANVER_REASON_UTF16_BOM = 5,   /* starts with FF FE, FE FF or 00 00 FE FF
                                    (ZANVER_DETECT_UTF16) */
  ZANVER_REASON_NUL_BYTES = 6,   /* one byte in eight or more of the window
                                    is 0x00 (ZANVER_DETECT_UTF16) */
  ZANVER_REASON_OTHER_CODE = 7   /* the byte scan decided scanned_code (see
                                    byte_offset), the window does not read
                                    as it (implausible), but reads as the
                                    other code, which is code */
} zanver_reason;

/* The tests of ZANVER_DETECT_PLAUSIBLE that failed, as bits. */
#define ZANVER_IMPLAUSIBLE_BROKEN_LEADS 0x1u
#define ZANVER_IMPLAUSIBLE_NO_LOW_TRAILS 0x2u
#define ZANVER_IMPLAUSIBLE_FEW_LEVEL1 0x4u

/* What detection found, once it has answered. */
typedef struct zanver_detection {
  int code;                       /* zanver_code */
  int reason;                     /* zanver_reason */
  unsigned long long byte_offset; /* ZANVER_REASON_BYTE,
                                     ZANVER_REASON_IMPLAUSIBLE and
                                     ZANVER_REASON_OTHER_CODE: the offset
                                     in the input of the deciding byte,
                                     counting every byte given, CRs too;
                                     else 0 */
  int byte_value;                 /* that byte, or -1 */
  int scanned_code;     /* ZANVER_REASON_BYTE, ZANVER_REASON_IMPLAUSIBLE and
                           ZANVER_REASON_OTHER_CODE: the byte scan's
                           decision (zanver_code); else ZANVER_NONE */
  unsigned implausible; /* ZANVER_REASON_IMPLAUSIBLE and
                           ZANVER_REASON_OTHER_CODE: the tests that the
                           scan's code failed (ZANVER_IMPLAUSIBLE_* bits);
                           else 0 */
} zanver_detection;

/* A detector: opaque, made by zanver_detector_new and released by
 * zanver_detector_free. */
typedef struct zanver_detector zanver_detector;

/* Result of zanver_detect_feed. */
#define ZANVER_DETECT_NEED_MORE (-1)

/* A detector for flags (ZANVER_DOS_TEXT, ZANVER_DETECT_UTF8,
 * ZANVER_DETECT_PLAUSIBLE, ZANVER_DETECT_UTF16; the converter's flags are
 * allowed and change nothing). NULL with errno EINVAL for an unknown flag,
 * ENOMEM when memory is lacking. */
ZANVER_API zanver_detector* zanver_detector_new(unsigned flags);
/* Releases d; NULL does nothing. */
ZANVER_API void zanver_detector_free(zanver_detector* d);
/* Gives the next size bytes of the input. Returns the answer (a
 * zanver_code) as soon as it is certain, else ZANVER_DETECT_NEED_MORE.
 * Once answered, further calls return the same answer and take nothing.
 * data may be null when size is 0. A null d gives ZANVER_NONE. */
ZANVER_API int zanver_detect_feed(zanver_detector* d, const void* data,
                                  size_t size);
/* The end of the input: returns the final answer (a zanver_code). A null d
 * gives ZANVER_NONE. */
ZANVER_API int zanver_detect_finish(zanver_detector* d);
/* Fills *out with what d has found: 1 once d has answered, 0 while it has
 * not (code ZANVER_NONE, reason ZANVER_REASON_NOTHING, byte_value -1),
 * ZANVER_INVALID for a null d or out. */
ZANVER_API int zanver_detector_result(const zanver_detector* d,
                                      zanver_detection* out);
/* The input bytes d has taken so far: zanver_detect_feed takes bytes only
 * up to the one that makes its answer certain, so a caller that goes on
 * with the rest of its buffer starts there. 0 for a null d. */
ZANVER_API unsigned long long zanver_detector_taken(const zanver_detector* d);
/* One call over a whole buffer (flags as for zanver_detector_new; unknown
 * ones are ignored). Needs no memory. data may be null when size is 0. */
ZANVER_API int zanver_detect(const void* data, size_t size, unsigned flags);

/* ---- Conversion ------------------------------------------------------- */

typedef enum zanver_direction {
  ZANVER_COPY = 0, /* bytes copied, only the text rules applied */
  ZANVER_BIG5_TO_SJIS = 1,
  ZANVER_SJIS_TO_BIG5 = 2,  /* half-width katakana as their full-width
                               forms, a kana and a following voiced or
                               semi-voiced mark as one character where they
                               make one */
  ZANVER_COPY_AS_STORED = 3 /* bytes copied as they stand, whatever the
                               flags: no CR dropped, nothing ended at a
                               0x1A, no CR LF written; for the input that
                               ZANVER_DETECT_UTF16 finds */
} zanver_direction;

/* Results of zanver_convert and zanver_flush. */
typedef enum zanver_result {
  ZANVER_OK = 0,          /* all input taken (zanver_flush: all written) */
  ZANVER_OUTPUT_FULL = 1, /* stopped for room in the output buffer */
  ZANVER_END = 2,         /* a 0x1A ended the input (ZANVER_DOS_TEXT) */
  ZANVER_STOPPED = 3,     /* the unit callback asked to stop */
  ZANVER_INVALID = -1     /* a null converter or pointer argument */
} zanver_result;

typedef struct zanver_converter zanver_converter;

/* The unit callback, for a pager's accounting. It is called exactly once
 * for every unit (character) of the input, before any byte of the unit is
 * written, with the unit's first input byte and its width on screen in
 * cells: 2 for a lead byte with the byte after it (whatever is written for
 * the pair) and, from SJIS to BIG5, for a half-width katakana (with the
 * voiced or semi-voiced mark it takes along); 1 for any other byte and for
 * a lead byte left alone at the end of the input. An LF, or a CR LF under
 * ZANVER_DOS_TEXT, is the unit 0x0A of width 1; a lead byte followed by an LF
 * is one unit of width 2.
 *
 * A nonzero return stops the call (zanver_convert or zanver_flush) with
 * ZANVER_STOPPED: the unit's input bytes are taken, nothing of it is
 * written, and everything before it is. The next call writes the unit
 * first, without calling back for it again, then goes on. So a pager that
 * returns nonzero at the unit that ends its last line shows its prompt
 * when the call returns, after the text before that unit, and then simply
 * calls again.
 *
 * With a callback set every unit takes the converter's slow path. */
typedef int (*zanver_unit_fn)(void* context, int first_byte, int width);

/* A converter for direction with flags (ZANVER_DETECT_UTF8,
 * ZANVER_DETECT_PLAUSIBLE and ZANVER_DETECT_UTF16 are allowed and change
 * nothing here). NULL with
 * errno EINVAL for a direction or flag out of range, ENOMEM when memory is
 * lacking, as iconv_open(3) does. */
ZANVER_API zanver_converter* zanver_open(int direction, unsigned flags);
/* Releases c; NULL does nothing. Closing the same converter twice is
 * undefined, as free(3) twice is. */
ZANVER_API void zanver_close(zanver_converter* c);
/* Back to the state just after zanver_open (the callback stays; the counts
 * start again from 0). NULL does nothing. */
ZANVER_API void zanver_reset(zanver_converter* c);
/* Sets or clears (fn null) the unit callback. NULL c does nothing. */
ZANVER_API void zanver_set_unit_callback(zanver_converter* c, zanver_unit_fn fn,
                                         void* context);

/* Converts from *in (*in_left bytes) into *out (*out_left bytes of room),
 * as far as both allow, and moves the four values past what was taken and
 * written. A lead byte at the end of the input (or, SJIS to BIG5, a
 * half-width katakana that a mark may follow) is held in the state until
 * the next call or zanver_flush. The input is never refused: every input
 * byte leads to output. After ZANVER_END the rest of the input is taken
 * and dropped. ZANVER_INVALID, with nothing taken or written, for a null
 * c, in, in_left, out or out_left, or a null *in or *out with a size. */
ZANVER_API int zanver_convert(zanver_converter* c, const unsigned char** in,
                              size_t* in_left, unsigned char** out,
                              size_t* out_left);
/* The end of the input: writes what the state still holds (a lead byte
 * held at the end is written alone). Returns ZANVER_OK, after which the
 * converter is as after zanver_reset, but for its counts, which go on;
 * ZANVER_OUTPUT_FULL, to be called again with more room; ZANVER_STOPPED
 * when the unit callback stopped it, to be called again; or ZANVER_INVALID
 * as zanver_convert gives it. */
ZANVER_API int zanver_flush(zanver_converter* c, unsigned char** out,
                            size_t* out_left);

/* The room that the next input_size bytes and a zanver_flush after them
 * can need at most, what c holds from earlier calls (a cut-off character,
 * output not yet written, input taken but not yet converted) included.
 * SIZE_MAX where that does not fit in a size_t, and for a null c. */
ZANVER_API size_t zanver_max_output(const zanver_converter* c,
                                    size_t input_size);

/* What no input byte exceeds: 2 output bytes per input byte (a pair's
 * 2-byte cell, an LF's CR LF, a lead byte with an LF after it, 3 bytes for
 * 2). For a fresh converter, or a whole buffer, that is the whole bound;
 * a converter holding bytes from an earlier call can need more:
 * zanver_max_output counts those. Wraps like any size_t product for a size
 * above SIZE_MAX / 2. */
#define ZANVER_MAX_OUTPUT(size) (2 * (size_t)(size))

/* What a converter has done since zanver_open or zanver_reset, a unit
 * (character, as the unit callback sees them) at a time, counted when the
 * unit is taken from the input. Every unit is one of: a single byte copied
 * as it stands; converted, folded or unmapped (a double-byte character or,
 * from SJIS to BIG5, a half-width katakana, written through the tables);
 * a lead byte with a byte after it that cannot end a character (invalid:
 * both copied as they stand); a lead byte alone at the end of the input
 * (lone). */
typedef struct zanver_counts {
  unsigned long long characters;   /* every unit */
  unsigned long long converted;    /* written as the same character, on
                                      the other side (user_defined too) */
  unsigned long long folded;       /* written as another character by the
                                      mapping lists, such as U+8AAA as
                                      U+8AAC, or without ZANVER_USER_CHARS
                                      U+4F60 as U+5C13 */
  unsigned long long unmapped;     /* no counterpart: written as "**" or,
                                      with ZANVER_FULLWIDTH_SPACE, the
                                      full-width space */
  unsigned long long user_defined; /* of the converted, those written as
                                      PC-98 user-defined codes (BIG5 to
                                      SJIS with ZANVER_USER_CHARS) */
  unsigned long long invalid;      /* lead bytes whose next byte cannot end
                                      a character */
  unsigned long long lone;         /* lead bytes alone at the input's end */
} zanver_counts;

/* Fills *out with c's counts: ZANVER_OK, or ZANVER_INVALID for a null c or
 * out, or a c opened with ZANVER_NO_COUNTS. */
ZANVER_API int zanver_get_counts(const zanver_converter* c, zanver_counts* out);

/* ---- For callers that apply the reading rules themselves -------------- */

/* Conversion only: every LF is written as CR LF, and the input is taken as
 * it stands (nothing dropped, 0x1A not special). For input that has been
 * through zanver_apply_reading_rules already, so that the rules are applied
 * once, where the caller reads. */
#define ZANVER_CRLF_OUTPUT 0x10u
/* Never use the processor's AVX-512 code, even where it has it (the other
 * code writes the same bytes; for trying both on one processor). Allowed
 * wherever flags are. */
#define ZANVER_NO_WIDE 0x20u
/* Conversion only: keep no counts. The block loops then skip their tally,
 * which costs a converter 8-19 % of its time on real text;
 * zanver_get_counts gives ZANVER_INVALID for such a converter. */
#define ZANVER_NO_COUNTS 0x40u

/* The reading rules of ZANVER_DOS_TEXT on a buffer, in place: every CR
 * (0x0D) is dropped and the text ends before the first 0x1A. The bytes
 * kept are packed at data; returns their number. *ended is set to 1 when a
 * 0x1A was met (nothing from it on is kept), else left alone. flags may
 * hold ZANVER_NO_WIDE; other flags are ignored. */
ZANVER_API size_t zanver_apply_reading_rules(unsigned char* data, size_t size,
                                             int* ended, unsigned flags);

/* Converts a whole buffer at once. Returns the size of the whole output;
 * the output is written only when out_size is at least that, and out may
 * be null to ask for the size. (size_t)-1 for an argument out of range: a
 * direction or flag out of range, a null in with a size, or an in_size
 * above (SIZE_MAX - 2) / 2. */
ZANVER_API size_t zanver_convert_buffer(int direction, unsigned flags,
                                        const void* in, size_t in_size,
                                        void* out, size_t out_size);

/* ---- Showing text on a screen that reads UTF-8 ------------------------ */

/* Room zanver_screen_text needs at out for size bytes: at most 4 bytes of
 * UTF-8 for each byte, and for the lead byte kept from the call before. */
#define ZANVER_SCREEN_ROOM(size) (4 * ((size_t)(size) + 1))

/* Turns size bytes of code (ZANVER_SJIS or ZANVER_BIG5) at in, as the
 * converters write them, into the UTF-8 of the characters they stand for,
 * at out: Shift-JIS as the PC-98 shows it (its box pieces, the
 * user-defined codes as the hanzi they stand for, half-width katakana),
 * BIG5 with the extension area 0xC6A1..0xC8FE. Bytes 0x00..0x7F are
 * themselves; a byte or pair that stands for no character is U+FFFD, one
 * for the pair. A lead byte that ends the bytes given is kept in *pending
 * (start with -1) for the next call, so a pair split between two calls
 * comes out whole; a call with in null and size 0 ends the text, writing
 * U+FFFD for a lead byte still kept and setting *pending back to -1.
 * Returns the bytes stored at out, which has ZANVER_SCREEN_ROOM(size)
 * bytes; (size_t)-1 for a code out of range, a null pending or out, or a
 * null in with a size. Holds no state of its own: any thread. */
ZANVER_API size_t zanver_screen_text(int code, int* pending, const void* in,
                                     size_t size, void* out);

#ifdef __cplusplus
}
#endif

#endif
