/*
 * Checks console_key_code against a table of key events, each paired with the result expected for
 * it. The rows cover its three outcomes: a key code, KEY_EVENT_IGNORED and KEY_EVENT_NON_ASCII.
 * One loop makes a call per row, with no console and no Windows header needed.
 */
#include "io/console_keys.h"

#include <gtest/gtest.h>

namespace {

// Win32 virtual-key codes (winuser.h).
constexpr unsigned VK_RETURN_KEY = 0x0D;
// Modifier codes are ignored before the character is looked at; otherwise their character 0 would
// be reported as key 0.
constexpr unsigned VK_SHIFT_KEY = 0x10;
constexpr unsigned VK_CONTROL_KEY = 0x11;
constexpr unsigned VK_MENU_KEY = 0x12;
constexpr unsigned VK_CAPITAL_KEY = 0x14;
constexpr unsigned VK_ESCAPE_KEY = 0x1B;
constexpr unsigned VK_CONVERT_KEY = 0x1C;
// These type no character and have no fallback in console_key_code, so a press gives 0.
constexpr unsigned VK_LEFT_KEY = 0x25;
constexpr unsigned VK_DOWN_KEY = 0x28;
constexpr unsigned VK_DELETE_KEY = 0x2E;
constexpr unsigned VK_F1_KEY = 0x70;
constexpr unsigned VK_F12_KEY = 0x7B;
constexpr unsigned VK_LSHIFT_KEY = 0xA0;
constexpr unsigned VK_LWIN_KEY = 0x5B;
constexpr unsigned VK_PROCESSKEY_KEY = 0xE5;

TEST(ConsoleKeyCode, KeyEventsAsReadKeyReportsThem) {
  struct Case {
    const char* what;
    bool key_down;
    unsigned virtual_key;
    unsigned character;
    int expected;
  };
  // The release check comes first, so a release of Esc is ignored although it carries 27. With
  // character 0 the virtual key decides: 0x1B gives 27, F1 gives 0. Character 0xE9 is not below
  // 0x80, so it gives KEY_EVENT_NON_ASCII.
  const Case cases[] = {
      {"y", true, 'Y', 'y', 'y'},
      {"Shift+Y", true, 'Y', 'Y', 'Y'},
      {"n", true, 'N', 'n', 'n'},
      {"Enter", true, VK_RETURN_KEY, 13, 13},
      {"Esc", true, VK_ESCAPE_KEY, 27, 27},
      {"Ctrl-C with processed input off", true, 'C', 3, 3},
      {"space", true, ' ', ' ', ' '},
      {"Esc without its character", true, VK_ESCAPE_KEY, 0, 27},
      {"Enter without its character", true, VK_RETURN_KEY, 0, 13},
      {"Backspace", true, 0x08, 8, 8},
      {"Backspace without its character", true, 0x08, 0, 8},
      {"Tab without its character", true, 0x09, 0, 9},
      {"left arrow", true, VK_LEFT_KEY, 0, 0},
      {"down arrow", true, VK_DOWN_KEY, 0, 0},
      {"Delete", true, VK_DELETE_KEY, 0, 0},
      {"F1", true, VK_F1_KEY, 0, 0},
      {"F12", true, VK_F12_KEY, 0, 0},
      {"release of y", false, 'Y', 'y', KEY_EVENT_IGNORED},
      {"release of Esc", false, VK_ESCAPE_KEY, 27, KEY_EVENT_IGNORED},
      {"release of an arrow", false, VK_LEFT_KEY, 0, KEY_EVENT_IGNORED},
      {"release of Alt", false, VK_MENU_KEY, 0, KEY_EVENT_IGNORED},
      {"Shift alone", true, VK_SHIFT_KEY, 0, KEY_EVENT_IGNORED},
      {"left Shift alone", true, VK_LSHIFT_KEY, 0, KEY_EVENT_IGNORED},
      {"Ctrl alone", true, VK_CONTROL_KEY, 0, KEY_EVENT_IGNORED},
      {"Alt alone", true, VK_MENU_KEY, 0, KEY_EVENT_IGNORED},
      {"Caps Lock", true, VK_CAPITAL_KEY, 0, KEY_EVENT_IGNORED},
      {"Windows key", true, VK_LWIN_KEY, 0, KEY_EVENT_IGNORED},
      {"input method Convert key", true, VK_CONVERT_KEY, 0, KEY_EVENT_IGNORED},
      {"input method busy", true, VK_PROCESSKEY_KEY, 0, KEY_EVENT_IGNORED},
      {"e acute", true, 0xDE, 0xE9, KEY_EVENT_NON_ASCII},
      {"a hanzi from the input method", true, 0xE7, 0x4E2D,
       KEY_EVENT_NON_ASCII},
  };
  // EXPECT_EQ goes on after a failure, so one run reports every wrong row, named by what.
  for (const Case& c : cases) {
    EXPECT_EQ(console_key_code(c.key_down, c.virtual_key, c.character),
              c.expected)
        << c.what;
  }
}

}  // namespace
