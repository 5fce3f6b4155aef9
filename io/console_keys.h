#ifndef ZANVER_IO_CONSOLE_KEYS_H
#define ZANVER_IO_CONSOLE_KEYS_H

// How a Windows console key event becomes a key code for read_key. Kept
// free of OS headers so that the rule is tested on every host; the numbers
// are the Win32 virtual-key codes (winuser.h).

// The event is not a key press read_key reports: wait for the next one.
constexpr int KEY_EVENT_IGNORED = -1;
// The event types a character outside ASCII: the caller turns it into the
// console's code page and reports its first byte.
constexpr int KEY_EVENT_NON_ASCII = -2;

// key_down: the press (not the release) of a key; virtual_key: its Win32
// virtual-key code; character: the UTF-16 unit it types, 0 for none.
// Returns the key code 0..127, or one of the two values above.
inline int console_key_code(bool key_down, unsigned virtual_key,
                            unsigned character) {
  if (!key_down) return KEY_EVENT_IGNORED;
  switch (virtual_key) {
    case 0x10:
    case 0x11:
    case 0x12:  // Shift, Ctrl, Alt
    case 0xA0:
    case 0xA1:
    case 0xA2:  // left/right Shift, Ctrl
    case 0xA3:
    case 0xA4:
    case 0xA5:  // ... and Alt
    case 0x14:
    case 0x90:
    case 0x91:  // Caps, Num, Scroll Lock
    case 0x5B:
    case 0x5C:  // the Windows keys
    case 0x15:
    case 0x17:
    case 0x18:
    case 0x19:  // input-method keys
    case 0x1C:
    case 0x1D:
    case 0x1E:
    case 0x1F:  // ... Convert, NonConvert
    case 0xE5:  // the input method is busy
      return KEY_EVENT_IGNORED;
    default: break;
  }
  if (character == 0) {
    // Windows gives these keys their control character; some consoles
    // (wine's) leave it out.
    switch (virtual_key) {
      case 0x08: return 8;   // Backspace
      case 0x09: return 9;   // Tab
      case 0x0D: return 13;  // Enter
      case 0x1B: return 27;  // Esc
      default: return 0;     // cursor and function keys
    }
  }
  if (character < 0x80) return static_cast<int>(character);
  return KEY_EVENT_NON_ASCII;
}

#endif
