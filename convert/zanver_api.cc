// The library's C interface over the converters (convert/big5_to_sjis.h,
// convert/sjis_to_big5.h): a character at a time where the input or the
// output ends, or a callback wants every character, and the block loop in
// between.

#include <algorithm>
#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "convert/big5_to_sjis.h"
#include "convert/char_step.h"
#include "convert/kernel_choice.h"
#include "convert/known_flags.h"
#include "convert/sized_result.h"
#include "convert/sjis_to_big5.h"
#include "convert/text_rules.h"
#include "convert/utf8_in.h"
#include "convert/utf8_out.h"
#include "convert/zanver_internal.h"

namespace zanver {

namespace {

// The block loop is worth calling for runs of at least this many bytes.
constexpr std::size_t MIN_BLOCK_RUN = 16;

// No input byte leads to more than two output bytes between BIG5 and
// Shift-JIS and from UTF-8 (a pair to its 2-byte cell, an LF to CR LF, an
// invalid pair with an LF trail to 3 for its 2), nor to more than three
// into UTF-8 (a single byte's U+FFFD): the block loops write blindly into
// room for that many bytes per byte of their run.
static_assert(sizeof(CodeCell) == 2 && UTF8_IN_PER_BYTE == 2 &&
                  UTF8_OUT_PER_BYTE == 3 && ZANVER_MAX_OUTPUT(1) == 3,
              "output bytes per input byte");

bool writes_utf8(int direction) {
  return direction == ZANVER_BIG5_TO_UTF8 || direction == ZANVER_SJIS_TO_UTF8;
}

bool reads_utf8(int direction) {
  return direction == ZANVER_UTF8_TO_SJIS || direction == ZANVER_UTF8_TO_BIG5;
}

// The most output bytes an input byte can lead to in direction.
std::size_t per_byte(int direction) {
  return writes_utf8(direction) ? UTF8_OUT_PER_BYTE : 2;
}

// A copy: every byte is a character of its own.
struct CopyBytes {
  static bool is_lead(int) { return false; }
  static bool is_trail(int) { return false; }
  static CodeCell pair(int, int, unsigned char*) { return CodeCell{0, 0}; }
};

// The bytes of [p, end) into o, an LF as CR LF with crlf.
unsigned char* copy_bytes(bool crlf, const unsigned char*& p,
                          const unsigned char* end, unsigned char* o) {
  const std::size_t size = static_cast<std::size_t>(end - p);
  if (!crlf) {
    std::memcpy(o, p, size);
    p = end;
    return o + size;
  }
  while (p < end) {
    const void* lf = std::memchr(p, 10, static_cast<std::size_t>(end - p));
    const unsigned char* stop =
        lf == nullptr ? end : static_cast<const unsigned char*>(lf);
    const std::size_t run = static_cast<std::size_t>(stop - p);
    std::memcpy(o, p, run);
    o += run;
    p = stop;
    if (p < end) {
      o[0] = 13;
      o[1] = 10;
      o += 2;
      ++p;
    }
  }
  return o;
}

bool step(const zanver_converter* c, const unsigned char* p,
          const unsigned char* end, bool at_end, Unit* unit) {
  switch (c->direction) {
    case ZANVER_BIG5_TO_SJIS:
      return big5_to_sjis_step(c->settings, p, end, at_end, unit);
    case ZANVER_SJIS_TO_BIG5:
      return sjis_to_big5_step(c->settings, p, end, at_end, unit);
    case ZANVER_BIG5_TO_UTF8:
      return big5_to_utf8_step(static_cast<const Utf8Cell*>(c->unicode_cells),
                               c->settings.crlf, p, end, at_end, unit);
    case ZANVER_SJIS_TO_UTF8:
      return sjis_to_utf8_step(static_cast<const Utf8Cell*>(c->unicode_cells),
                               c->settings.crlf, p, end, at_end, unit);
    case ZANVER_UTF8_TO_SJIS:
      return utf8_to_sjis_step(
          c->settings, static_cast<const Utf8InCells*>(c->unicode_cells), p,
          end, at_end, c->at_start, unit);
    case ZANVER_UTF8_TO_BIG5:
      return utf8_to_big5_step(
          c->settings, static_cast<const Utf8InCells*>(c->unicode_cells), p,
          end, at_end, c->at_start, unit);
    default:
      return char_step(CopyBytes{}, p, end, at_end, c->settings.crlf, unit);
  }
}

unsigned char* blocks(zanver_converter* c, const unsigned char*& p,
                      const unsigned char* end, unsigned char* o) {
  if (c->blocks[0] == nullptr) {  // a copy
    if (c->counting) c->tally.characters += static_cast<std::size_t>(end - p);
    return copy_bytes(c->settings.crlf, p, end, o);
  }
  const BlockRun run = {c->cells,
                        c->counting ? &c->tally : nullptr,
                        c->settings.space_subst,
                        c->settings.user_chars,
                        writes_utf8(c->direction)
                            ? static_cast<const WideCell*>(c->unicode_cells)
                            : nullptr,
                        reads_utf8(c->direction)
                            ? static_cast<const Utf8InCells*>(c->unicode_cells)
                            : nullptr};
  return c->blocks[c->counting](run, p, end, o);
}

// Writes what is pending; false when the room ran out first.
bool write_pending(zanver_converter* c, unsigned char*& o,
                   unsigned char* oend) {
  const std::size_t left = c->pending_size - c->pending_pos;
  const std::size_t n = std::min(left, static_cast<std::size_t>(oend - o));
  if (n > 0) std::memcpy(o, c->pending + c->pending_pos, n);
  o += n;
  c->pending_pos = static_cast<unsigned char>(c->pending_pos + n);
  if (n < left) return false;
  c->pending_pos = 0;
  c->pending_size = 0;
  return true;
}

// A character taken from the input: counted, reported to the callback,
// then written as far as there is room; the rest waits in pending.
int put_unit(zanver_converter* c, const Unit& unit, unsigned char*& o,
             unsigned char* oend) {
  c->at_start = false;
  if (unit.kind == UNIT_BOM) return ZANVER_OK;  // dropped: no unit at all
  tally_unit(&c->tally, unit.kind);
  std::memcpy(c->pending, unit.out, unit.out_size);
  c->pending_pos = 0;
  c->pending_size = unit.out_size;
  if (c->unit_fn != nullptr &&
      c->unit_fn(c->unit_context, unit.first, unit.width) != 0) {
    return ZANVER_STOPPED;
  }
  return write_pending(c, o, oend) ? ZANVER_OK : ZANVER_OUTPUT_FULL;
}

// Converts the characters of [p, end), the held bytes first, into
// [o, oend). at_end: the input ends at end. A character cut off by end is
// held. ZANVER_OK once all of [p, end) is taken.
int convert_span(zanver_converter* c, const unsigned char*& p,
                 const unsigned char* end, unsigned char*& o,
                 unsigned char* oend, bool at_end) {
  if (c->held_size > 0) {
    if (p == end && !at_end) return ZANVER_OK;
    // The held bytes and the next ones side by side.
    unsigned char joined[sizeof c->held + 4];
    const std::size_t held = c->held_size;
    std::memcpy(joined, c->held, held);
    const std::size_t take =
        std::min(static_cast<std::size_t>(end - p), sizeof joined - held);
    if (take > 0) std::memcpy(joined + held, p, take);
    const bool all_taken = take == static_cast<std::size_t>(end - p);
    Unit unit;
    if (!step(c, joined, joined + held + take, at_end && all_taken, &unit)) {
      // Still cut off: everything at hand is the character's start.
      if (take > 0) std::memcpy(c->held + held, p, take);
      c->held_size = static_cast<unsigned char>(held + take);
      p += take;
      return ZANVER_OK;
    }
    c->held_size = 0;
    if (unit.in_size < held) {
      // The character ends within the held bytes: the others are held
      // still, to be stepped through first.
      c->held_size = static_cast<unsigned char>(held - unit.in_size);
      std::memmove(c->held, c->held + unit.in_size, c->held_size);
    } else {
      p += unit.in_size - held;
    }
    const int r = put_unit(c, unit, o, oend);
    if (r != ZANVER_OK) return r;
    if (c->held_size > 0) return convert_span(c, p, end, o, oend, at_end);
  }
  while (p < end) {
    if (c->unit_fn == nullptr && !c->at_start) {
      // Leaves the last byte, whose character may go on past end, to the
      // step; k bytes of room for each byte up to and with end[0].
      const std::size_t k = per_byte(c->direction);
      const std::size_t avail = static_cast<std::size_t>(end - p);
      const std::size_t room = static_cast<std::size_t>(oend - o);
      const std::size_t run = std::min(avail - 1, room / k - (room >= k));
      if (run >= MIN_BLOCK_RUN) {
        o = blocks(c, p, p + run, o);
        continue;
      }
    }
    Unit unit;
    if (!step(c, p, end, at_end, &unit)) {
      const std::size_t cut = static_cast<std::size_t>(end - p);
      std::memcpy(c->held, p, cut);
      c->held_size = static_cast<unsigned char>(cut);
      p = end;
      return ZANVER_OK;
    }
    p += unit.in_size;
    const int r = put_unit(c, unit, o, oend);
    if (r != ZANVER_OK) return r;
  }
  return ZANVER_OK;
}

// The staged input (after the reading rules) up to its end; at a 0x1A the
// input ends there.
int convert_stage(zanver_converter* c, unsigned char*& o, unsigned char* oend,
                  bool at_end) {
  const unsigned char* s = c->stage + c->stage_pos;
  const int r = convert_span(c, s, c->stage + c->stage_end, o, oend,
                             at_end || c->stage_stop);
  c->stage_pos = static_cast<std::size_t>(s - c->stage);
  return r;
}

int convert(zanver_converter* c, const unsigned char*& p,
            const unsigned char* end, unsigned char*& o, unsigned char* oend) {
  if (!write_pending(c, o, oend)) return ZANVER_OUTPUT_FULL;
  if (c->ended) {
    p = end;
    return ZANVER_END;
  }
  if (!c->reading_rules) return convert_span(c, p, end, o, oend, false);
  for (;;) {
    if (c->stage_pos < c->stage_end || c->stage_stop) {
      const int r = convert_stage(c, o, oend, false);
      if (r != ZANVER_OK) return r;
      if (c->stage_stop) {
        c->ended = true;
        p = end;
        return ZANVER_END;
      }
    }
    if (p == end) return ZANVER_OK;
    const std::size_t n =
        std::min(static_cast<std::size_t>(end - p), STAGE_BYTES);
    std::memcpy(c->stage, p, n);
    bool stopped = false;
    const unsigned char* kept =
        c->apply_rules(c->stage, c->stage + n, &stopped);
    p = stopped ? end : p + n;
    c->stage_pos = 0;
    c->stage_end = static_cast<std::size_t>(kept - c->stage);
    c->stage_stop = stopped;
  }
}

void clear_state(zanver_converter* c) {
  c->held_size = 0;
  c->pending_pos = 0;
  c->pending_size = 0;
  c->ended = false;
  c->stage_stop = false;
  c->stage_pos = 0;
  c->stage_end = 0;
  c->at_start = reads_utf8(c->direction);
}

int flush(zanver_converter* c, unsigned char*& o, unsigned char* oend) {
  if (!write_pending(c, o, oend)) return ZANVER_OUTPUT_FULL;
  if (!c->ended) {
    int r;
    if (c->reading_rules) {
      r = convert_stage(c, o, oend, true);
    } else {
      const unsigned char none[1] = {0};
      const unsigned char* p = none;
      r = convert_span(c, p, none, o, oend, true);
    }
    if (r != ZANVER_OK) return r;
  }
  clear_state(c);
  return ZANVER_OK;
}

// The whole of [in, in + size) through c and flushed: into out when it is
// not null (out_size bytes, room for all of it), else only counted. The
// size of the output; *ended set when a 0x1A ended the input.
std::size_t convert_whole(zanver_converter* c, const unsigned char* in,
                          std::size_t size, unsigned char* out,
                          std::size_t out_size, bool* ended) {
  unsigned char scratch[4096];
  std::size_t total = 0;
  const unsigned char* p = in;
  const unsigned char* const end = in + size;
  bool flushing = false;
  for (;;) {
    unsigned char* const start = out != nullptr ? out + total : scratch;
    unsigned char* o = start;
    unsigned char* const oend =
        out != nullptr ? out + out_size : scratch + sizeof scratch;
    const int r = flushing ? flush(c, o, oend) : convert(c, p, end, o, oend);
    total += static_cast<std::size_t>(o - start);
    if (r == ZANVER_END) *ended = true;
    if (r == ZANVER_OUTPUT_FULL) continue;
    if (flushing) return total;
    flushing = true;
  }
}

}  // namespace

ConvertSettings settings_for(unsigned flags) {
  ConvertSettings s;
  s.user_chars = (flags & ZANVER_USER_CHARS) != 0;
  s.space_subst = (flags & ZANVER_FULLWIDTH_SPACE) != 0;
  s.crlf = (flags & (ZANVER_DOS_TEXT | ZANVER_CRLF_OUTPUT)) != 0;
  // Without the kernel chosen for the processor, the build's baseline one.
  s.kernel =
      (flags & ZANVER_NO_WIDE) == 0 ? fastest_kernel() : baseline_kernel();
  return s;
}

bool init_converter(zanver_converter* c, int direction,
                    const ConvertSettings& settings, bool reading_rules) {
  c->cells = nullptr;
  c->unicode_cells = nullptr;
  switch (direction) {
    case ZANVER_COPY:
    case ZANVER_COPY_AS_STORED: break;
    case ZANVER_BIG5_TO_SJIS:
      c->cells = big5_to_sjis_cells(settings.user_chars, settings.space_subst);
      break;
    case ZANVER_SJIS_TO_BIG5:
      c->cells = sjis_to_big5_cells(settings.space_subst);
      break;
    case ZANVER_BIG5_TO_UTF8:
      c->unicode_cells = big5_utf8_cells(settings.space_subst);
      break;
    case ZANVER_SJIS_TO_UTF8:
      c->unicode_cells =
          sjis_utf8_cells(settings.user_chars, settings.space_subst);
      break;
    case ZANVER_UTF8_TO_SJIS:
      c->unicode_cells =
          utf8_to_sjis_cells(settings.user_chars, settings.space_subst);
      break;
    case ZANVER_UTF8_TO_BIG5:
      c->unicode_cells = utf8_to_big5_cells(settings.space_subst);
      break;
    default: return false;
  }
  c->direction = direction;
  c->settings = settings;
  // The kernel is chosen here, once.
  c->settings.kernel = usable_kernel(static_cast<Kernel>(settings.kernel));
  const Kernel kernel = static_cast<Kernel>(c->settings.kernel);
  const int blocks_direction =
      direction == ZANVER_BIG5_TO_SJIS   ? BLOCKS_BIG5_TO_SJIS
      : direction == ZANVER_SJIS_TO_BIG5 ? BLOCKS_SJIS_TO_BIG5
      : direction == ZANVER_BIG5_TO_UTF8 ? BLOCKS_BIG5_TO_UTF8
      : direction == ZANVER_SJIS_TO_UTF8 ? BLOCKS_SJIS_TO_UTF8
      : direction == ZANVER_UTF8_TO_SJIS ? BLOCKS_UTF8_TO_SJIS
      : direction == ZANVER_UTF8_TO_BIG5 ? BLOCKS_UTF8_TO_BIG5
                                         : -1;
  for (const bool count : {false, true}) {
    c->blocks[count] =
        blocks_direction < 0
            ? nullptr
            : kernel_blocks(kernel, static_cast<unsigned>(blocks_direction),
                            c->settings.crlf, count);
  }
  c->apply_rules = kernel_reading_rules(kernel);
  c->reading_rules = reading_rules;
  if (direction == ZANVER_COPY_AS_STORED) {  // whatever the flags say
    c->settings.crlf = false;
    c->reading_rules = false;
  }
  c->unit_fn = nullptr;
  c->unit_context = nullptr;
  c->tally = Tally{};
  c->counting = false;
  clear_state(c);
  return true;
}

namespace {

// zanver_convert_buffer's work, for it and zanver_convert_whole: the size
// of the whole output, or (size_t)-1 for an argument out of range.
std::size_t convert_all(int direction, unsigned flags, const void* in,
                        std::size_t in_size, void* out, std::size_t out_size,
                        bool* ended) {
  const std::size_t invalid = static_cast<std::size_t>(-1);
  if (!known_flags(flags) || (in == nullptr && in_size != 0) ||
      in_size > (invalid - 2) / per_byte(direction)) {
    return invalid;
  }
  zanver_converter c;
  if (!init_converter(&c, direction, settings_for(flags),
                      (flags & ZANVER_DOS_TEXT) != 0)) {
    return invalid;
  }
  const unsigned char* const bytes = static_cast<const unsigned char*>(in);
  unsigned char* const to = static_cast<unsigned char*>(out);
  if (to != nullptr && out_size >= per_byte(direction) * in_size) {
    return convert_whole(&c, bytes, in_size, to, out_size, ended);
  }
  const std::size_t size = convert_whole(&c, bytes, in_size, nullptr, 0, ended);
  if (to != nullptr && out_size >= size) {
    clear_state(&c);
    convert_whole(&c, bytes, in_size, to, out_size, ended);
  }
  return size;
}

// The reading rules on [data, data + size), in place: the bytes kept.
std::size_t reading_rules(unsigned char* data, std::size_t size, unsigned flags,
                          bool* stopped) {
  if (size == 0) return 0;
  unsigned char* end = apply_reading_rules(
      data, data + size, stopped,
      (flags & ZANVER_NO_WIDE) == 0 ? fastest_kernel() : baseline_kernel());
  return static_cast<std::size_t>(end - data);
}

}  // namespace

}  // namespace zanver

extern "C" {

int zanver_version_number(void) { return ZANVER_VERSION_NUMBER; }

#define ZANVER_TEXT_OF(x) #x
#define ZANVER_VERSION_TEXT(a, b, c) \
  ZANVER_TEXT_OF(a) "." ZANVER_TEXT_OF(b) "." ZANVER_TEXT_OF(c)

const char* zanver_version_string(void) {
  return ZANVER_VERSION_TEXT(ZANVER_VERSION_MAJOR, ZANVER_VERSION_MINOR,
                             ZANVER_VERSION_PATCH);
}

int zanver_converter_open(zanver_converter** out, zanver_direction direction,
                          unsigned flags) {
  if (out == nullptr) return ZANVER_INVALID;
  *out = nullptr;
  const int d = static_cast<int>(direction);
  if (!zanver::known_flags(flags) || d < ZANVER_COPY ||
      d > ZANVER_UTF8_TO_BIG5) {
    return ZANVER_INVALID;
  }
  zanver_converter* c =
      static_cast<zanver_converter*>(std::malloc(sizeof(zanver_converter)));
  if (c == nullptr) return ZANVER_NO_MEMORY;
  zanver::init_converter(c, d, zanver::settings_for(flags),
                         (flags & ZANVER_DOS_TEXT) != 0);
  c->counting = (flags & ZANVER_NO_COUNTS) == 0;
  *out = c;
  return ZANVER_OK;
}

void zanver_converter_close(zanver_converter* c) { std::free(c); }

const char* zanver_status_text(int status) {
  switch (status) {
    case ZANVER_OK: return "ok";
    case ZANVER_OUTPUT_FULL: return "output full";
    case ZANVER_END: return "input ended at 0x1A";
    case ZANVER_STOPPED: return "stopped by the unit callback";
    case ZANVER_NEED_INPUT: return "more input needed";
    case ZANVER_INVALID: return "invalid argument";
    case ZANVER_NO_MEMORY: return "out of memory";
    default: return "unknown status";
  }
}

int zanver_direction_for_mode(const zanver_detection* found, zanver_mode mode,
                              unsigned flags, zanver_direction* out) {
  if (found == nullptr || out == nullptr) return ZANVER_INVALID;
  const int code = static_cast<int>(found->code);
  const int m = static_cast<int>(mode);
  if (code < ZANVER_NONE || code > ZANVER_BIG5 || m < ZANVER_MODE_ANALYSE ||
      m > ZANVER_MODE_UTF8_TO_BIG5 || !zanver::known_flags(flags)) {
    return ZANVER_INVALID;
  }
  const bool as_stored = found->reason == ZANVER_REASON_UTF16_BOM ||
                         found->reason == ZANVER_REASON_NUL_BYTES;
  zanver_direction d = ZANVER_COPY;
  switch (m) {
    case ZANVER_MODE_ANALYSE:
    case ZANVER_MODE_ANALYSE_TO_SJIS:
    case ZANVER_MODE_ANALYSE_TO_BIG5:
      if (as_stored) {
        d = ZANVER_COPY_AS_STORED;
      } else if (code == ZANVER_BIG5 && m != ZANVER_MODE_ANALYSE_TO_BIG5) {
        d = ZANVER_BIG5_TO_SJIS;
      } else if (code == ZANVER_SJIS && m != ZANVER_MODE_ANALYSE_TO_SJIS) {
        d = ZANVER_SJIS_TO_BIG5;
      }
      break;
    case ZANVER_MODE_TO_SJIS: d = ZANVER_BIG5_TO_SJIS; break;
    case ZANVER_MODE_TO_BIG5: d = ZANVER_SJIS_TO_BIG5; break;
    case ZANVER_MODE_UTF8_TO_SJIS: d = ZANVER_UTF8_TO_SJIS; break;
    default: d = ZANVER_UTF8_TO_BIG5; break;
  }
  if ((flags & ZANVER_WRITE_UTF8) != 0) {
    if (d == ZANVER_BIG5_TO_SJIS) d = ZANVER_BIG5_TO_UTF8;
    if (d == ZANVER_SJIS_TO_BIG5) d = ZANVER_SJIS_TO_UTF8;
  }
  *out = d;
  return ZANVER_OK;
}

int zanver_direction_for(const zanver_detection* found, zanver_direction* out) {
  return zanver_direction_for_mode(found, ZANVER_MODE_ANALYSE, 0, out);
}

zanver_converter* zanver_open(int direction, unsigned flags) {
  // Only the int is checked here; a value out of range is refused below.
  zanver_converter* c = nullptr;
  const int r = direction < ZANVER_COPY || direction > ZANVER_UTF8_TO_BIG5
                    ? ZANVER_INVALID
                    : zanver_converter_open(
                          &c, static_cast<zanver_direction>(direction), flags);
  if (r != ZANVER_OK) errno = r == ZANVER_NO_MEMORY ? ENOMEM : EINVAL;
  return c;
}

void zanver_close(zanver_converter* c) { zanver_converter_close(c); }

void zanver_reset(zanver_converter* c) {
  if (c == nullptr) return;
  zanver::clear_state(c);
  c->tally = zanver::Tally{};
}

size_t zanver_max_output(const zanver_converter* c, size_t input_size) {
  if (c == nullptr) return SIZE_MAX;
  // Bytes already taken that may still write: a cut-off character and the
  // staged input, at most k output bytes each like any input byte (a held
  // half-width katakana writes 2 alone), and the pending output as it is.
  const std::size_t k = zanver::per_byte(c->direction);
  const std::size_t pending =
      static_cast<std::size_t>(c->pending_size - c->pending_pos);
  if (c->ended) return pending;
  const std::size_t held =
      std::size_t{c->held_size} + (c->stage_end - c->stage_pos);
  if (input_size > (SIZE_MAX - pending) / k - held) return SIZE_MAX;
  return pending + k * (held + input_size);
}

int zanver_converter_counts(const zanver_converter* c, zanver_counts* out,
                            size_t struct_size) {
  constexpr std::size_t MIN_SIZE =
      offsetof(zanver_counts, lone) + sizeof(unsigned long long);
  if (c == nullptr || out == nullptr || !c->counting ||
      !zanver::sized_result_fits(struct_size, MIN_SIZE)) {
    return ZANVER_INVALID;
  }
  const zanver::Tally& t = c->tally;
  zanver_counts n{};
  n.characters = t.characters;
  n.converted = t.tabled - t.folded - t.unmapped;
  n.folded = t.folded;
  n.unmapped = t.unmapped;
  n.user_defined = t.user;
  n.invalid = t.invalid;
  n.lone = t.lone;
  zanver::put_sized_result(out, struct_size, &n, sizeof n);
  return ZANVER_OK;
}

int zanver_get_counts(const zanver_converter* c, zanver_counts* out) {
  return zanver_converter_counts(c, out, sizeof *out);
}

void zanver_set_unit_callback(zanver_converter* c, zanver_unit_fn fn,
                              void* context) {
  if (c == nullptr) return;
  c->unit_fn = fn;
  c->unit_context = context;
}

int zanver_convert(zanver_converter* c, const unsigned char** in,
                   size_t* in_left, unsigned char** out, size_t* out_left) {
  if (c == nullptr || in == nullptr || in_left == nullptr || out == nullptr ||
      out_left == nullptr || (*in == nullptr && *in_left != 0) ||
      (*out == nullptr && *out_left != 0)) {
    return ZANVER_INVALID;
  }
  const unsigned char* p = *in;
  const unsigned char* const end = p + *in_left;
  unsigned char* o = *out;
  unsigned char* const oend = o + *out_left;
  const int r = zanver::convert(c, p, end, o, oend);
  *in = p;
  *in_left = static_cast<std::size_t>(end - p);
  *out = o;
  *out_left = static_cast<std::size_t>(oend - o);
  return r;
}

int zanver_flush(zanver_converter* c, unsigned char** out, size_t* out_left) {
  if (c == nullptr || out == nullptr || out_left == nullptr ||
      (*out == nullptr && *out_left != 0)) {
    return ZANVER_INVALID;
  }
  unsigned char* o = *out;
  unsigned char* const oend = o + *out_left;
  const int r = zanver::flush(c, o, oend);
  *out = o;
  *out_left = static_cast<std::size_t>(oend - o);
  return r;
}

int zanver_convert_whole(zanver_direction direction, unsigned flags,
                         const void* in, size_t in_size, void* out,
                         size_t* out_size) {
  if (out_size == nullptr || (out == nullptr && *out_size != 0)) {
    return ZANVER_INVALID;
  }
  const int d = static_cast<int>(direction);
  bool ended = false;
  const std::size_t size =
      d < ZANVER_COPY || d > ZANVER_UTF8_TO_BIG5
          ? static_cast<std::size_t>(-1)
          : zanver::convert_all(d, flags, in, in_size, out, *out_size, &ended);
  if (size == static_cast<std::size_t>(-1)) return ZANVER_INVALID;
  const bool written = size <= *out_size;
  *out_size = size;
  if (!written) return ZANVER_OUTPUT_FULL;
  return ended ? ZANVER_END : ZANVER_OK;
}

size_t zanver_convert_buffer(int direction, unsigned flags, const void* in,
                             size_t in_size, void* out, size_t out_size) {
  bool ended = false;
  return zanver::convert_all(direction, flags, in, in_size, out, out_size,
                             &ended);
}

int zanver_reading_rules(unsigned char* data, size_t* size, unsigned flags) {
  if (size == nullptr || (data == nullptr && *size != 0) ||
      !zanver::known_flags(flags)) {
    return ZANVER_INVALID;
  }
  bool stopped = false;
  *size = zanver::reading_rules(data, *size, flags, &stopped);
  return stopped ? ZANVER_END : ZANVER_OK;
}

size_t zanver_apply_reading_rules(unsigned char* data, size_t size, int* ended,
                                  unsigned flags) {
  if ((data == nullptr && size != 0) || ended == nullptr ||
      !zanver::known_flags(flags)) {
    return static_cast<size_t>(-1);
  }
  bool stopped = false;
  const std::size_t kept = zanver::reading_rules(data, size, flags, &stopped);
  if (stopped) *ended = 1;
  return kept;
}

}  // extern "C"
