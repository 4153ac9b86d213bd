#include "console_keys.h"

#include <array>

#include "cp437.h"
#include "pc_keys.h"
#include "pc_scan_codes.h"

namespace windows_console {

namespace {

using terminal::NamedKey;

struct NamedVirtualKey {
  WORD virtualKey;
  NamedKey key;
};

// The grey keys and the keypad's with Num Lock off give the same virtual
// keys; the BIOS gives both the same scan codes (INT 16h function 00h).
constexpr std::array namedKeys{
    NamedVirtualKey{VK_UP, NamedKey::up},         NamedVirtualKey{VK_DOWN, NamedKey::down},
    NamedVirtualKey{VK_LEFT, NamedKey::left},     NamedVirtualKey{VK_RIGHT, NamedKey::right},
    NamedVirtualKey{VK_HOME, NamedKey::home},     NamedVirtualKey{VK_END, NamedKey::end},
    NamedVirtualKey{VK_PRIOR, NamedKey::pageUp},  NamedVirtualKey{VK_NEXT, NamedKey::pageDown},
    NamedVirtualKey{VK_INSERT, NamedKey::insert}, NamedVirtualKey{VK_DELETE, NamedKey::del},
    NamedVirtualKey{VK_F1, NamedKey::f1},         NamedVirtualKey{VK_F2, NamedKey::f2},
    NamedVirtualKey{VK_F3, NamedKey::f3},         NamedVirtualKey{VK_F4, NamedKey::f4},
    NamedVirtualKey{VK_F5, NamedKey::f5},         NamedVirtualKey{VK_F6, NamedKey::f6},
    NamedVirtualKey{VK_F7, NamedKey::f7},         NamedVirtualKey{VK_F8, NamedKey::f8},
    NamedVirtualKey{VK_F9, NamedKey::f9},         NamedVirtualKey{VK_F10, NamedKey::f10},
    NamedVirtualKey{VK_F11, NamedKey::f11},       NamedVirtualKey{VK_F12, NamedKey::f12},
};

unsigned modifiersOf(DWORD state) {
  unsigned modifiers = 0;
  if (state & SHIFT_PRESSED) modifiers |= terminal::modifier::shift;
  if (state & (LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED)) modifiers |= terminal::modifier::ctrl;
  // AltGr is Ctrl with the right Alt: it types characters, it is no Alt.
  bool altGr = (state & RIGHT_ALT_PRESSED) && (state & LEFT_CTRL_PRESSED);
  if ((state & (LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED)) && !altGr) modifiers |= terminal::modifier::alt;
  return modifiers;
}

// Alt with a letter or digit: the virtual key is the character itself
// ('A'-'Z', '0'-'9'), whatever the layout's typed character.
std::optional<char> altKeyCharacter(WORD virtualKey) {
  if ((virtualKey >= 'A' && virtualKey <= 'Z') || (virtualKey >= '0' && virtualKey <= '9')) return static_cast<char>(virtualKey);
  if (virtualKey == VK_OEM_MINUS) return '-';
  if (virtualKey == VK_OEM_PLUS) return '=';
  return std::nullopt;
}

}  // namespace

std::optional<devices::Key> pcKey(const KEY_EVENT_RECORD& event) {
  if (!event.bKeyDown) return std::nullopt;
  const DWORD state = event.dwControlKeyState;
  const unsigned modifiers = modifiersOf(state);
  for (const NamedVirtualKey& named : namedKeys)
    if (named.virtualKey == event.wVirtualKeyCode) return devices::extendedKey(terminal::scanCode(named.key, modifiers));
  if (modifiers & terminal::modifier::alt) {
    if (event.wVirtualKeyCode == VK_BACK) return devices::extendedKey(devices::scan_code::altBackspace);
    if (event.wVirtualKeyCode == VK_RETURN) return devices::extendedKey(devices::scan_code::altEnter);
    if (event.wVirtualKeyCode == VK_TAB) return devices::extendedKey(devices::scan_code::altTab);
    if (auto ch = altKeyCharacter(event.wVirtualKeyCode))
      if (auto code = terminal::altScanCode(*ch)) return devices::extendedKey(*code);
    return std::nullopt;
  }
  if (event.wVirtualKeyCode == VK_TAB && (modifiers & terminal::modifier::shift))
    return devices::extendedKey(devices::scan_code::shiftTab);
  if (event.wVirtualKeyCode == VK_TAB && (modifiers & terminal::modifier::ctrl))
    return devices::extendedKey(devices::scan_code::ctrlTab);
  // Ctrl-@ (Ctrl-2, Ctrl-Space): the NUL character is the extended key 3.
  if ((modifiers & terminal::modifier::ctrl) && (event.wVirtualKeyCode == '2' || event.wVirtualKeyCode == VK_SPACE))
    return devices::extendedKey(devices::scan_code::ctrlAt);
  const WCHAR ch = event.uChar.UnicodeChar;
  if (ch == 0) return std::nullopt;  // a modifier or lock key, or a dead key
  // Enter, Esc, Backspace, Tab and Ctrl with a letter are control codes of
  // their own; everything else is text in code page 437.
  if (ch < 0x20) return devices::Key(1, static_cast<char>(ch));
  return terminal::textKey(ch);
}

std::uint8_t shiftFlags(DWORD controlKeyState, bool insertOn) {
  std::uint8_t flags = insertOn ? devices::shift_flag::insert : 0;
  if (controlKeyState & CAPSLOCK_ON) flags |= devices::shift_flag::capsLock;
  if (controlKeyState & NUMLOCK_ON) flags |= devices::shift_flag::numLock;
  return flags;
}

}  // namespace windows_console
