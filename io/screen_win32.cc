#include <windows.h>

#include "io/interrupt.h"
#include "io/screen.h"

namespace {

HANDLE handle_of(PlatformHandle h) { return reinterpret_cast<HANDLE>(h); }

// UTF-16 code units converted and written at a time.
constexpr int WIDE_PIECE = 2048;

}  // namespace

// A console shows whatever WriteConsoleW is given, whatever its code page.
bool platform_screen_reads_utf8(PlatformHandle h) {
  DWORD mode;
  return h != NO_HANDLE && GetConsoleMode(handle_of(h), &mode) != 0;
}

// The console is given UTF-16: UTF-8 bytes written to it as they are
// would be read in its code page.
bool platform_screen_takes_utf8_bytes() { return false; }

// The UTF-8 comes in whole characters: each piece of at most WIDE_PIECE
// bytes is cut only before a byte that starts one.
IoStatus platform_write_screen(PlatformHandle h, const unsigned char* utf8,
                               std::size_t n, int* error) {
  wchar_t wide[WIDE_PIECE];
  while (n > 0) {
    std::size_t piece = n < WIDE_PIECE ? n : WIDE_PIECE;
    while (piece < n && piece > 0 && (utf8[piece] & 0xC0) == 0x80) --piece;
    const int units =
        MultiByteToWideChar(CP_UTF8, 0, reinterpret_cast<const char*>(utf8),
                            static_cast<int>(piece), wide, WIDE_PIECE);
    if (units <= 0) {
      *error = static_cast<int>(GetLastError());
      return IO_FAILED;
    }
    for (int done = 0; done < units;) {
      DWORD put = 0;
      if (WriteConsoleW(handle_of(h), wide + done,
                        static_cast<DWORD>(units - done), &put, nullptr) == 0 ||
          put == 0) {
        if (interrupt_pending()) return IO_INTERRUPTED;
        *error = static_cast<int>(GetLastError());
        return IO_FAILED;
      }
      done += static_cast<int>(put);
    }
    utf8 += piece;
    n -= piece;
  }
  return IO_DONE;
}
