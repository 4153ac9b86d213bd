// Windows console key events as the PC keyboard poll yields them: every
// kind of key the BIOS gives a code, with each modifier, and the events
// that type nothing.
#include "console_keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "pc_keys.h"

namespace windows_console {
namespace {

namespace sc = devices::scan_code;

// Fields not set here stay zero, the scan code among them, so the expected keys have to follow
// from the virtual key, the character and the control-key state alone.
KEY_EVENT_RECORD keyDown(WORD virtualKey, WCHAR ch, DWORD state = 0) {
  KEY_EVENT_RECORD event{};
  event.bKeyDown = TRUE;
  event.wRepeatCount = 1;
  event.wVirtualKeyCode = virtualKey;
  event.uChar.UnicodeChar = ch;
  event.dwControlKeyState = state;
  return event;
}

// The two helpers give the two forms a key can take: an extended key made from a scan code, and a
// single character of code page 437.
devices::Key ext(std::uint8_t code) { return devices::extendedKey(code); }
// The cast keeps the byte for codes above 127, such as 0x82, even where char is signed.
devices::Key ch(int code) { return devices::Key(1, static_cast<char>(code)); }

// The modifier decides which form a key takes. Alt is taken before Ctrl, so Alt with Ctrl on F4
// gives the Alt code, yet Left Ctrl with Right Alt, which is how Windows reports AltGr, types the
// character it carries. Shift changes the code of F10 and Tab but not of Up.
TEST(ConsoleKeys, EachKeyTypesItsPcCode) {
  struct Case {
    const char* what;
    KEY_EVENT_RECORD event;
    devices::Key key;
  };
  // The left-hand flags stand for the modifier in most rows; the rows that name the right-hand
  // flags check that either side counts.
  const DWORD shift = SHIFT_PRESSED, ctrl = LEFT_CTRL_PRESSED, alt = LEFT_ALT_PRESSED;
  // Rows with virtual key 0 leave only the character to go by, so they test the conversion to code
  // page 437. A character with no place there, such as U+20AC, still yields a key, the extended
  // code 0xFF, and not an empty result.
  const std::vector<Case> cases = {
      {"Up", keyDown(VK_UP, 0, ENHANCED_KEY), ext(sc::up)},
      {"Shift-Up gives the plain code", keyDown(VK_UP, 0, ENHANCED_KEY | shift), ext(sc::up)},
      {"Ctrl-Up", keyDown(VK_UP, 0, ENHANCED_KEY | RIGHT_CTRL_PRESSED), ext(sc::ctrlUp)},
      {"Alt-Up", keyDown(VK_UP, 0, ENHANCED_KEY | RIGHT_ALT_PRESSED), ext(sc::altUp)},
      {"grey Home", keyDown(VK_HOME, 0, ENHANCED_KEY), ext(sc::home)},
      {"keypad Home, Num Lock off", keyDown(VK_HOME, 0), ext(sc::home)},
      {"End", keyDown(VK_END, 0, ENHANCED_KEY), ext(sc::end)},
      {"Page Down", keyDown(VK_NEXT, 0, ENHANCED_KEY), ext(sc::pageDown)},
      {"Insert", keyDown(VK_INSERT, 0, ENHANCED_KEY), ext(sc::insert)},
      {"Delete", keyDown(VK_DELETE, 0, ENHANCED_KEY), ext(sc::del)},
      {"Ctrl-Delete", keyDown(VK_DELETE, 0, ENHANCED_KEY | ctrl), ext(sc::ctrlDel)},
      {"F1", keyDown(VK_F1, 0), ext(sc::f1)},
      {"F10", keyDown(VK_F10, 0), ext(sc::f10)},
      {"Shift-F10", keyDown(VK_F10, 0, shift), ext(sc::shiftF10)},
      {"Ctrl-F12", keyDown(VK_F12, 0, ctrl), ext(sc::ctrlF12)},
      {"Alt-F4", keyDown(VK_F4, 0, alt), ext(sc::altF4)},
      {"Alt with Ctrl is Alt", keyDown(VK_F4, 0, alt | RIGHT_CTRL_PRESSED), ext(sc::altF4)},
      {"Alt-X", keyDown('X', L'x', alt), ext(sc::altX)},
      {"Alt-Q with Caps Lock", keyDown('Q', L'Q', alt | CAPSLOCK_ON), ext(sc::altQ)},
      {"Alt-1", keyDown('1', L'1', alt), ext(sc::alt1)},
      {"Alt-0", keyDown('0', L'0', alt), ext(sc::alt0)},
      {"Alt-minus", keyDown(VK_OEM_MINUS, L'-', alt), ext(sc::altMinus)},
      {"Alt-equals", keyDown(VK_OEM_PLUS, L'=', alt), ext(sc::altEquals)},
      {"Alt-Backspace", keyDown(VK_BACK, 8, alt), ext(sc::altBackspace)},
      {"Alt-Enter", keyDown(VK_RETURN, 13, alt), ext(sc::altEnter)},
      {"Shift-Tab", keyDown(VK_TAB, 9, shift), ext(sc::shiftTab)},
      {"Ctrl-Tab", keyDown(VK_TAB, 9, ctrl), ext(sc::ctrlTab)},
      {"Ctrl-2 is NUL", keyDown('2', 0, ctrl), ext(sc::ctrlAt)},
      {"Ctrl-Space is NUL", keyDown(VK_SPACE, L' ', ctrl), ext(sc::ctrlAt)},
      {"Tab", keyDown(VK_TAB, 9), ch(9)},
      {"Enter", keyDown(VK_RETURN, 13), ch(13)},
      {"keypad Enter", keyDown(VK_RETURN, 13, ENHANCED_KEY), ch(13)},
      {"Esc", keyDown(VK_ESCAPE, 27), ch(27)},
      {"Backspace", keyDown(VK_BACK, 8), ch(8)},
      {"Ctrl-A", keyDown('A', 1, ctrl), ch(1)},
      {"a letter", keyDown('A', L'a'), ch('a')},
      {"a capital with Shift", keyDown('A', L'A', shift), ch('A')},
      {"AltGr types its character, no Alt key", keyDown('Q', L'@', LEFT_CTRL_PRESSED | RIGHT_ALT_PRESSED), ch('@')},
      {"a letter of code page 437", keyDown(0, L'\u00e9'), ch(0x82)},
      {"a line-drawing character", keyDown(0, L'\u2500'), ch(0xC4)},
      {"text code page 437 lacks is refused", keyDown(0, L'\u20ac'), ext(0xFF)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    std::optional<devices::Key> key = pcKey(c.event);
    // The assertion has to come before the dereference below, which is undefined on an empty
    // optional. It also leaves the whole test at the first key that yields nothing, so later rows
    // are not tried.
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(*key, c.key);
  }
}

// Nothing typed is an empty optional, which is distinct from a key such as Ctrl-2, whose NUL code
// is still a key.
TEST(ConsoleKeys, ReleasesModifiersAndLockKeysTypeNothing) {
  struct Case {
    const char* what;
    KEY_EVENT_RECORD event;
  };
  // The same event as the small letter that types 'a' in the test above, with only bKeyDown
  // changed, so the release alone accounts for the empty result.
  KEY_EVENT_RECORD release = keyDown('A', L'a');
  release.bKeyDown = FALSE;
  // The last row carries a character, the comma, and must still give nothing: with Alt held, a key
  // without an Alt code does not fall back to its character.
  const std::vector<Case> cases = {
      {"a key's release", release},
      {"Shift alone", keyDown(VK_SHIFT, 0, SHIFT_PRESSED)},
      {"Ctrl alone", keyDown(VK_CONTROL, 0, LEFT_CTRL_PRESSED)},
      {"Alt alone", keyDown(VK_MENU, 0, LEFT_ALT_PRESSED)},
      {"Caps Lock", keyDown(VK_CAPITAL, 0, CAPSLOCK_ON)},
      {"Num Lock", keyDown(VK_NUMLOCK, 0, NUMLOCK_ON | ENHANCED_KEY)},
      {"Scroll Lock", keyDown(VK_SCROLL, 0, SCROLLLOCK_ON)},
      {"Alt with a key the BIOS gives no Alt code", keyDown(VK_OEM_COMMA, L',', LEFT_ALT_PRESSED)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_FALSE(pcKey(c.event).has_value());
  }
}

// The insert state is passed in separately because the console's control-key state has no bit for
// it; Caps Lock and Num Lock are read from the event's own state.
TEST(ConsoleKeys, TheLockStatesOfEveryEventAreTheShiftFlags) {
  struct Case {
    const char* what;
    DWORD state;
    bool insert;
    std::uint8_t flags;
  };
  // Flags that must be ignored are given alone, with 0 expected, so a stray bit cannot hide behind
  // a lock that is on. The last row sets the three states together and expects their bits
  // combined.
  const std::vector<Case> cases = {
      {"none", 0, false, 0},
      {"Caps Lock", CAPSLOCK_ON, false, devices::shift_flag::capsLock},
      {"Num Lock", NUMLOCK_ON, false, devices::shift_flag::numLock},
      {"Scroll Lock has no bit of these", SCROLLLOCK_ON, false, 0},
      {"held keys are no locks", SHIFT_PRESSED | LEFT_CTRL_PRESSED | ENHANCED_KEY, false, 0},
      {"Insert on", 0, true, devices::shift_flag::insert},
      {"all", CAPSLOCK_ON | NUMLOCK_ON, true,
       devices::shift_flag::insert | devices::shift_flag::capsLock | devices::shift_flag::numLock},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(shiftFlags(c.state, c.insert), c.flags);
  }
}

}  // namespace
}  // namespace windows_console
