/* embed.c: a file converted through libzanver, a piece at a time, the way
 * the zanver program converts it (MS-DOS text rules: CRs dropped, the
 * first 0x1A ends the input, LF written as CR LF).
 *
 *   embed -j|-b [-u] [-s] INPUT OUTPUT
 *
 * -j: BIG5 to Shift-JIS, -b: Shift-JIS to BIG5, -u: the PC-98 user-defined
 * characters, -s: a full-width space for a character without a
 * counterpart. Built against an installed libzanver:
 *
 *   cc embed.c $(pkg-config --cflags --libs zanver) -o embed
 *
 * or in CMake: find_package(zanver REQUIRED), then link zanver::zanver.
 * For input that is all in memory, zanver_convert_buffer does the same in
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

int main(int argc, char** argv) {
  int direction = -1;
  unsigned flags = ZANVER_DOS_TEXT;
  const char* names[2];
  int named = 0;
  int i;
  for (i = 1; i < argc; ++i) {
    if (strcmp(argv[i], "-j") == 0) {
      direction = ZANVER_BIG5_TO_SJIS;
    } else if (strcmp(argv[i], "-b") == 0) {
      direction = ZANVER_SJIS_TO_BIG5;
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
  if (direction < 0 || named != 2) {
    fprintf(stderr,
            "usage: embed -j|-b [-u] [-s] INPUT OUTPUT\n"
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
  zanver_converter* c = zanver_open(direction, flags);
  if (c == NULL) {
    perror("zanver_open"); /* EINVAL or ENOMEM, as iconv_open sets */
    fclose(in);
    fclose(out);
    return 1;
  }
  int ok = convert_file(c, in, out);
  zanver_close(c);
  fclose(in);
  if (fclose(out) != 0) ok = 0;
  if (!ok) {
    fprintf(stderr, "embed: %s to %s failed\n", names[0], names[1]);
    return 1;
  }
  return 0;
}
