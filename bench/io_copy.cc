// The I/O limit of a converter: copies a file with 64 KiB reads and writes
// of WRITE_BYTES (default 1024, the block size of ZANVER's output rules;
// 65536 is what zanver itself writes to a file on disk), and does nothing
// else to the bytes. With crlf instead of WRITE_BYTES it is the least a
// text converter does: CRs dropped, each LF written as CR LF, 256 KiB
// writes.
//
//   io_copy INPUT OUTPUT [WRITE_BYTES | crlf]

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr std::size_t READ_BLOCK = 64 * 1024;

bool write_all(int fd, const unsigned char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t put = write(fd, p, n);
    if (put < 0) return false;
    p += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

// Drops the CRs and writes each LF as CR LF, 256 KiB at a time.
int copy_crlf(int in, int out) {
  constexpr std::size_t GROUP = 256 * 1024;
  std::vector<unsigned char> buf(READ_BLOCK);
  std::vector<unsigned char> o(GROUP + 2 * READ_BLOCK);
  std::size_t held = 0;
  for (;;) {
    const ssize_t got = read(in, buf.data(), READ_BLOCK);
    if (got < 0) return 1;
    if (got == 0) break;
    for (ssize_t i = 0; i < got; ++i) {
      const unsigned char b = buf[static_cast<std::size_t>(i)];
      if (b == 13) continue;
      if (b == 10) o[held++] = 13;
      o[held++] = b;
    }
    if (held >= GROUP) {
      if (!write_all(out, o.data(), GROUP)) return 1;
      std::memmove(o.data(), o.data() + GROUP, held - GROUP);
      held -= GROUP;
    }
  }
  if (!write_all(out, o.data(), held)) return 1;
  return close(out) == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  const bool crlf = argc == 4 && std::strcmp(argv[3], "crlf") == 0;
  const long write_bytes = argc == 4 && !crlf ? std::atol(argv[3]) : 1024;
  if ((argc != 3 && argc != 4) || write_bytes <= 0) {
    std::fprintf(stderr, "usage: io_copy INPUT OUTPUT [WRITE_BYTES | crlf]\n");
    return 2;
  }
  const std::size_t write_block = static_cast<std::size_t>(write_bytes);
  const int in = open(argv[1], O_RDONLY);
  const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (in < 0 || out < 0) {
    std::perror("io_copy");
    return 1;
  }
  if (crlf) return copy_crlf(in, out);
  std::vector<unsigned char> buf(READ_BLOCK + write_block);
  std::size_t held = 0;  // bytes at the start of buf not yet written
  for (;;) {
    const ssize_t got = read(in, buf.data() + held, READ_BLOCK);
    if (got < 0) return 1;
    if (got == 0) break;
    held += static_cast<std::size_t>(got);
    std::size_t pos = 0;
    for (; held - pos >= write_block; pos += write_block) {
      if (!write_all(out, buf.data() + pos, write_block)) return 1;
    }
    for (std::size_t i = pos; i < held; ++i) buf[i - pos] = buf[i];
    held -= pos;
  }
  if (!write_all(out, buf.data(), held)) return 1;
  return close(out) == 0 ? 0 : 1;
}
