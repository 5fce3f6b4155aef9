// The key read and the keyboard interrupt on Windows.

// CancelSynchronousIo and GetTickCount64 are Windows Vista's.
#ifndef _WIN32_WINNT
#define _WIN32_WINNT 0x0600
#endif
#include <windows.h>

#include "io/console.h"
#include "io/console_keys.h"
#include "io/interrupt.h"
#include "io/platform.h"

namespace {

// The console input mode read_key changed, for the interrupt handler to put
// back; valid while g_mode_changed is 1. With the run's thread, for the
// handler to cancel its waits, these are the globals the handler needs
// (io/DESIGN.md, "Globals").
DWORD g_saved_mode = 0;
volatile LONG g_mode_changed = 0;
HANDLE g_run_thread = nullptr;

void restore_console_mode() {
  if (InterlockedExchange(&g_mode_changed, 0) != 0) {
    SetConsoleMode(GetStdHandle(STD_INPUT_HANDLE), g_saved_mode);
  }
}

// The first byte of a character in the console's input code page; 0 when
// it has none there.
int code_page_byte(wchar_t character) {
  char bytes[8];
  const int n = WideCharToMultiByte(GetConsoleCP(), 0, &character, 1, bytes,
                                    sizeof bytes, nullptr, nullptr);
  return n > 0 ? static_cast<unsigned char>(bytes[0]) : 0;
}

// One key from the console: no echo, no line editing, and Ctrl-C as a
// character (ENABLE_PROCESSED_INPUT off), with the mode put back after.
int read_console_key(HANDLE in, DWORD mode) {
  g_saved_mode = mode;
  InterlockedExchange(&g_mode_changed, 1);
  // Without ENABLE_VIRTUAL_TERMINAL_INPUT a cursor key arrives as one
  // event with its virtual-key code, not as an escape sequence.
  const DWORD cooked_bits = ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT |
                            ENABLE_ECHO_INPUT | ENABLE_VIRTUAL_TERMINAL_INPUT;
  SetConsoleMode(in, mode & ~cooked_bits);
  int key = 0;
  for (;;) {
    INPUT_RECORD record;
    DWORD count = 0;
    if (ReadConsoleInputW(in, &record, 1, &count) == 0) break;
    if (count != 1 || record.EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& k = record.Event.KeyEvent;
    const int code = console_key_code(k.bKeyDown != 0, k.wVirtualKeyCode,
                                      k.uChar.UnicodeChar);
    if (code == KEY_EVENT_IGNORED) continue;
    key = code == KEY_EVENT_NON_ASCII ? code_page_byte(k.uChar.UnicodeChar)
                                      : code;
    break;
  }
  restore_console_mode();
  return key;
}

// One byte of a redirected standard input is one key; at its end, 0.
int read_redirected_key(HANDLE in) {
  unsigned char byte = 0;
  DWORD got = 0;
  if (in == nullptr || in == INVALID_HANDLE_VALUE ||
      ReadFile(in, &byte, 1, &got, nullptr) == 0 || got != 1) {
    return 0;
  }
  return byte;
}

// Ctrl-C and Ctrl-Break: recorded, and the run's thread meets it at its
// next read, write or step, and ends the run (cli/). A read or write it
// waits in (a pipe that stays empty, say) is cancelled, again and again
// until the run has ended: the process ends from the run's thread, never
// from here.
BOOL WINAPI on_console_event(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    note_interrupt(platform_now_ms());
    for (;;) {
      if (g_run_thread != nullptr) CancelSynchronousIo(g_run_thread);
      Sleep(100);
    }
  }
  restore_console_mode();
  return FALSE;  // closing the window, logoff, shutdown: the usual end
}

}  // namespace

void restore_console() { restore_console_mode(); }

IoStatus read_key(int* key) {
  const HANDLE in = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode;
  if (in != nullptr && in != INVALID_HANDLE_VALUE &&
      GetConsoleMode(in, &mode) != 0) {
    *key = read_console_key(in, mode);
  } else {
    *key = read_redirected_key(in);
  }
  if (interrupt_pending()) {
    *key = 0;
    return IO_INTERRUPTED;
  }
  return IO_DONE;
}

bool open_missing_standard_streams() {
  const DWORD kinds[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
  for (const DWORD kind : kinds) {
    const HANDLE h = GetStdHandle(kind);
    if (h != nullptr && h != INVALID_HANDLE_VALUE) continue;
    // Read access only: reads find the end at once, writes fail.
    const HANDLE nul =
        CreateFileW(L"NUL", GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    if (nul == INVALID_HANDLE_VALUE || SetStdHandle(kind, nul) == 0) {
      return false;
    }
  }
  return true;
}

void install_interrupt_handler() {
  // The run's thread, for the handler to cancel its waits (the right to
  // end it is what CancelSynchronousIo asks for).
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(),
                  &g_run_thread, THREAD_TERMINATE, FALSE, 0);
  SetConsoleCtrlHandler(on_console_event, TRUE);
}
