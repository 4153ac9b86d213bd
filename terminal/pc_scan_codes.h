#pragma once
// The BIOS scan code of a decoded key and its held modifiers, as the
// keyboard poll reports it after a NUL (the codes are named in pc_keys.h).
#include <cstdint>
#include <optional>

namespace terminal {

enum class NamedKey {
  up, down, left, right, home, end, pageUp, pageDown, insert, del,
  f1, f2, f3, f4, f5, f6, f7, f8, f9, f10, f11, f12,
};

// Modifier bits as xterm and kitty number them (their parameter minus one).
namespace modifier {
inline constexpr unsigned shift = 1, alt = 2, ctrl = 4, capsLock = 64, numLock = 128;
}

// Alt wins over Ctrl, Ctrl over Shift, as on the PC keyboard.
std::uint8_t scanCode(NamedKey key, unsigned modifiers);

// Alt with a letter, digit, '-' or '='; nullopt for anything else.
std::optional<std::uint8_t> altScanCode(char ch);

}  // namespace terminal
