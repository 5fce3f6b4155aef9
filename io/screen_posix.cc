#include <langinfo.h>
#include <unistd.h>

#include <clocale>
#include <cstring>

#include "io/screen.h"

bool platform_screen_reads_utf8(PlatformHandle h) {
  if (isatty(static_cast<int>(h)) != 1) return false;
  // The user's character code, read and then put back: nothing else in
  // the program depends on the locale.
  bool utf8 = false;
  if (std::setlocale(LC_CTYPE, "") != nullptr) {
    const char* codeset = nl_langinfo(CODESET);
    utf8 = codeset != nullptr && (std::strcmp(codeset, "UTF-8") == 0 ||
                                  std::strcmp(codeset, "utf8") == 0);
  }
  std::setlocale(LC_CTYPE, "C");
  return utf8;
}

// The terminal reads UTF-8 itself: -w's bytes go as written.
bool platform_screen_takes_utf8_bytes() { return true; }

IoStatus platform_write_screen(PlatformHandle h, const unsigned char* utf8,
                               std::size_t n, int* error) {
  std::size_t done = 0;
  return platform_write_all(h, utf8, n, nullptr, 0, &done, error);
}
