/*
 * Turns decoded keys into what the PC keyboard would report. Named keys index a table with one
 * column for each modifier state, and Alt with a character is worked out from its place in a
 * keyboard row. Keypad characters map back to named keys, which can then go through scanCode,
 * while plain text becomes a code page 437 byte or the refused extended key.
 */
#include "pc_scan_codes.h"

#include <array>
#include <cstring>

#include "cp437.h"
#include "pc_keys.h"

namespace terminal {

namespace {

// The table fills these by position, so the field order must match its columns.
struct Codes { std::uint8_t plain, shifted, ctrl, alt; };

namespace sc = devices::scan_code;

// In NamedKey order.
constexpr std::array<Codes, 22> table = {{
    {sc::up, sc::up, sc::ctrlUp, sc::altUp},
    {sc::down, sc::down, sc::ctrlDown, sc::altDown},
    {sc::left, sc::left, sc::ctrlLeft, sc::altLeft},
    {sc::right, sc::right, sc::ctrlRight, sc::altRight},
    {sc::home, sc::home, sc::ctrlHome, sc::altHome},
    {sc::end, sc::end, sc::ctrlEnd, sc::altEnd},
    {sc::pageUp, sc::pageUp, sc::ctrlPageUp, sc::altPageUp},
    {sc::pageDown, sc::pageDown, sc::ctrlPageDown, sc::altPageDown},
    {sc::insert, sc::insert, sc::ctrlInsert, sc::altInsert},
    {sc::del, sc::del, sc::ctrlDel, sc::altDel},
    {sc::f1, sc::shiftF1, sc::ctrlF1, sc::altF1},
    {sc::f2, sc::shiftF2, sc::ctrlF2, sc::altF2},
    {sc::f3, sc::shiftF3, sc::ctrlF3, sc::altF3},
    {sc::f4, sc::shiftF4, sc::ctrlF4, sc::altF4},
    {sc::f5, sc::shiftF5, sc::ctrlF5, sc::altF5},
    {sc::f6, sc::shiftF6, sc::ctrlF6, sc::altF6},
    {sc::f7, sc::shiftF7, sc::ctrlF7, sc::altF7},
    {sc::f8, sc::shiftF8, sc::ctrlF8, sc::altF8},
    {sc::f9, sc::shiftF9, sc::ctrlF9, sc::altF9},
    {sc::f10, sc::shiftF10, sc::ctrlF10, sc::altF10},
    {sc::f11, sc::shiftF11, sc::ctrlF11, sc::altF11},
    {sc::f12, sc::shiftF12, sc::ctrlF12, sc::altF12},
}};

// The letters in the order of their scan codes, a keyboard row each.
constexpr const char* letterRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
// Holds the scan code of each row's first letter; the others follow by counting, so 'd', at index
// 2 of the second row, gives altA + 2.
constexpr std::uint8_t letterRowStart[] = {sc::altQ, sc::altA, sc::altZ};

}  // namespace

std::uint8_t scanCode(NamedKey key, unsigned modifiers) {
  // The enumerator is the index and is not checked, so a key added to NamedKey needs its row at
  // the same place in the table.
  const Codes& codes = table[static_cast<std::size_t>(key)];
  if (modifiers & modifier::alt) return codes.alt;
  if (modifiers & modifier::ctrl) return codes.ctrl;
  if (modifiers & modifier::shift) return codes.shifted;
  return codes.plain;
}

std::optional<std::uint8_t> altScanCode(char ch) {
  if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  // strchr also finds the terminating NUL, so without the test for '\0' a NUL would match in the
  // first row.
  for (std::size_t row = 0; row < 3; ++row)
    if (const char* at = std::strchr(letterRows[row], ch); ch != '\0' && at != nullptr)
      return static_cast<std::uint8_t>(letterRowStart[row] + (at - letterRows[row]));
  if (ch >= '1' && ch <= '9') return static_cast<std::uint8_t>(sc::alt1 + (ch - '1'));
  if (ch == '0') return sc::alt0;
  if (ch == '-') return sc::altMinus;
  if (ch == '=') return sc::altEquals;
  return std::nullopt;
}

std::optional<NamedKey> keypadNavigationKey(char key) {
  // Indexed by the digit itself, from 0 to 9; the empty entry is 5.
  constexpr std::optional<NamedKey> underDigits[] = {
      NamedKey::insert, NamedKey::end,   NamedKey::down, NamedKey::pageDown, NamedKey::left,
      std::nullopt,     NamedKey::right, NamedKey::home, NamedKey::up,       NamedKey::pageUp};
  if (key >= '0' && key <= '9') return underDigits[key - '0'];
  if (key == '.') return NamedKey::del;
  return std::nullopt;
}

devices::Key textKey(char32_t ch) {
  // Zero is turned away before the lookup because a NUL introduces an extended key and cannot
  // stand for text.
  std::optional<std::uint8_t> code = ch != 0 ? unicodeToCp437(ch) : std::nullopt;
  if (code && *code >= 0x20 && *code != 0x7F) return devices::Key(1, static_cast<char>(*code));
  return devices::extendedKey(refusedTextScanCode);
}

}  // namespace terminal
