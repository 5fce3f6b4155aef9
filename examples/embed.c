/* embed.c: a file converted through libzanver, a piece at a time, the way
 * the zanver program converts it (MS-DOS text rules: CRs dropped, the
 * first 0x1A ends the input, LF written as CR LF).
 *
 *   embed -a|-j|-b [-u] [-s] [-c] INPUT OUTPUT
 *
 * -a: the direction away from the code the input is detected in, as
 * zanver -a chooses it, -j: BIG5 to Shift-JIS, -b: Shift-JIS to BIG5, -u:
 * the PC-98 user-defined characters, -s: a full-width space for a
 * character without a counterpart, -c: the counts on standard error.
 * Built against an installed libzanver:
 *
 *   cc embed.c $(pkg-config --cflags --libs zanver) -o embed
 *
 * or in CMake: find_package(zanver REQUIRED), then link zanver::zanver.
 * For input that is all in memory, zanver_convert_whole does the same in
 * one call.
 */
#include <stdio.h>
#include <string.h>
#include <zanver.h>

static int write_out(FILE* out, const unsigned char* start,
                     const unsigned char* end) {
  size_t size = (size_t)(end - start);
  return fwrite(start, 1, size, out) == size;
}

static int convert_file(zanver_converter* c, FILE* in, FILE* out) {
  /* Any sizes work: a pair cut by the end of a piece waits in the
   * converter, and a full output buffer only means another round. */
  unsigned char in_buf[4096];
  unsigned char out_buf[4096];
  int result = ZANVER_OK;
  while (result != ZANVER_END) {
    size_t in_left = fread(in_buf, 1, sizeof in_buf, in);
    const unsigned char* next_in = in_buf;
    if (in_left == 0) break;
    while (in_left > 0) {
      unsigned char* next_out = out_buf;
      size_t out_left = sizeof out_buf;
      result = zanver_convert(c, &next_in, &in_left, &next_out, &out_left);
      if (result < 0 || !write_out(out, out_buf, next_out)) return 0;
    }
  }
  if (ferror(in)) return 0;
  do {
    unsigned char* next_out = out_buf;
    size_t out_left = sizeof out_buf;
    result = zanver_flush(c, &next_out, &out_left);
    if (result < 0 || !write_out(out, out_buf, next_out)) return 0;
  } while (result == ZANVER_OUTPUT_FULL);
  return 1;
}

/* Not a status of the library: the input could not be read. */
#define CANT_READ 1000

/* The direction zanver -a takes for the file: detected with the program's
 * flags, the file read a piece at a time until the answer is certain, then
 * put back to its start. */
static int detect_direction(FILE* in, zanver_direction* direction) {
  zanver_detector* d;
  zanver_detection found = {ZANVER_NONE};
  unsigned char buf[4096];
  size_t n;
  int status = zanver_detector_open(&d, ZANVER_PROGRAM_FLAGS);
  if (status != ZANVER_OK) return status;
  status = ZANVER_NEED_INPUT;
  while (status == ZANVER_NEED_INPUT &&
         (n = fread(buf, 1, sizeof buf, in)) > 0) {
    status = zanver_detector_feed(d, buf, n);
  }
  if (status == ZANVER_NEED_INPUT) status = zanver_detector_finish(d);
  if (status >= 0) status = zanver_detector_get(d, &found, sizeof found);
  zanver_detector_close(d);
  if (status < 0) return status;
  if (ferror(in) || fseek(in, 0, SEEK_SET) != 0) return CANT_READ;
  return zanver_direction_for_mode(&found, ZANVER_MODE_ANALYSE, 0, direction);
}

int main(int argc, char** argv) {
  zanver_direction direction = ZANVER_COPY;
  int chosen = 0; /* 1: -j or -b, 2: -a */
  int counts = 0;
  unsigned flags = ZANVER_DOS_TEXT;
  const char* names[2];
  int named = 0;
  int i;
  for (i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "-j") == 0) {
      direction = ZANVER_BIG5_TO_SJIS;
      chosen = 1;
    } else if (strcmp(argv[i], "-b") == 0) {
      direction = ZANVER_SJIS_TO_BIG5;
      chosen = 1;
    } else if (strcmp(argv[i], "-a") == 0) {
      chosen = 2;
    } else if (strcmp(argv[i], "-c") == 0) {
      counts = 1;
    } else if (strcmp(argv[i], "-u") == 0) {
      flags |= ZANVER_USER_CHARS;
    } else if (strcmp(argv[i], "-s") == 0) {
      flags |= ZANVER_FULLWIDTH_SPACE;
    } else if (named < 2) {
      names[named++] = argv[i];
    } else {
      named = 3;
    }
  }
  if (chosen == 0 || named != 2) {
    fprintf(stderr,
            "usage: embed -a|-j|-b [-u] [-s] [-c] INPUT OUTPUT\n"
            "(libzanver %s)\n",
            zanver_version_string());
    return 2;
  }

  FILE* in = fopen(names[0], "rb");
  if (!in) {
    perror(names[0]);
    return 1;
  }
  FILE* out = fopen(names[1], "wb");
  if (!out) {
    perror(names[1]);
    fclose(in);
    return 1;
  }
  zanver_converter* c = NULL;
  int status = ZANVER_OK;
  if (chosen == 2) {
    status = detect_direction(in, &direction);
    flags |= ZANVER_PROGRAM_FLAGS;
  }
  if (status == ZANVER_OK) {
    status = zanver_converter_open(&c, direction, flags);
  }
  if (status != ZANVER_OK) {
    fprintf(stderr, "embed: %s\n",
            status == CANT_READ ? "can't read the input"
                                : zanver_status_text(status));
    fclose(in);
    fclose(out);
    return 1;
  }
  int ok = convert_file(c, in, out);
  if (ok && counts) {
    zanver_counts n;
    ok = zanver_converter_counts(c, &n, sizeof n) == ZANVER_OK;
    if (ok) {
      fprintf(stderr,
              "%llu characters: %llu converted, %llu folded, "
              "%llu unmapped\n",
              n.characters, n.converted, n.folded, n.unmapped);
    }
  }
  zanver_converter_close(c);
  fclose(in);
  if (fclose(out) != 0) ok = 0;
  if (!ok) {
    fprintf(stderr, "embed: %s to %s failed\n", names[0], names[1]);
    return 1;
  }
  return 0;
}
