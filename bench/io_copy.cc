// The I/O limit of a converter with ZANVER's stream rules: copies a file
// with large reads and 1024-byte writes, and does nothing else to the bytes.
//
//   io_copy INPUT OUTPUT

#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>
#include <vector>

namespace {

constexpr std::size_t READ_BLOCK = 64 * 1024;
constexpr std::size_t WRITE_BLOCK = 1024;

bool write_all(int fd, const unsigned char* p, std::size_t n) {
  while (n > 0) {
    const ssize_t put = write(fd, p, n);
    if (put < 0) return false;
    p += put;
    n -= static_cast<std::size_t>(put);
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 3) {
    std::fprintf(stderr, "usage: io_copy INPUT OUTPUT\n");
    return 2;
  }
  const int in = open(argv[1], O_RDONLY);
  const int out = open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
  if (in < 0 || out < 0) {
    std::perror("io_copy");
    return 1;
  }
  std::vector<unsigned char> buf(READ_BLOCK + WRITE_BLOCK);
  std::size_t held = 0;  // bytes at the start of buf not yet written
  for (;;) {
    const ssize_t got = read(in, buf.data() + held, READ_BLOCK);
    if (got < 0) return 1;
    if (got == 0) break;
    held += static_cast<std::size_t>(got);
    std::size_t pos = 0;
    for (; held - pos >= WRITE_BLOCK; pos += WRITE_BLOCK) {
      if (!write_all(out, buf.data() + pos, WRITE_BLOCK)) return 1;
    }
    for (std::size_t i = pos; i < held; ++i) buf[i - pos] = buf[i];
    held -= pos;
  }
  if (!write_all(out, buf.data(), held)) return 1;
  return close(out) == 0 ? 0 : 1;
}
