#pragma once
// The BIOS scan code of a decoded key and its held modifiers, as the
// keyboard poll reports it after a NUL (the codes are named in pc_keys.h).
#include <cstdint>
#include <optional>

#include "devices.h"

namespace terminal {

enum class NamedKey {
  up, down, left, right, home, end, pageUp, pageDown, insert, del,
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
};

// What text with no key of its own on the PC becomes (see key_decoder.h):
// no key of the PC keyboard sends this scan code (keyboards send 0xFF only
// to report an error), so a program refuses it as a key it does not know.
inline constexpr std::uint8_t refusedTextScanCode = 0xFF;

// Modifier bits as xterm and kitty number them (their parameter minus one).
namespace modifier {
inline constexpr unsigned shift = 1, alt = 2, ctrl = 4, capsLock = 64, numLock = 128;
}

// Alt wins over Ctrl, Ctrl over Shift, as on the PC keyboard.
std::uint8_t scanCode(NamedKey key, unsigned modifiers);

// Alt with a letter, digit, '-' or '='; nullopt for anything else.
std::optional<std::uint8_t> altScanCode(char ch);

// The PC keypad's own key under a digit or the point with Num Lock off
// (7 Home, 8 Up, ... 0 Ins, . Del); nullopt for 5 and anything else.
std::optional<NamedKey> keypadNavigationKey(char key);

// The key of one typed character: its code page 437 code, or the extended
// key refusedTextScanCode where that code is a control code or there is none.
devices::Key textKey(char32_t ch);

}  // namespace terminal
