#include "pc_scan_codes.h"

#include <array>
#include <cstring>

namespace terminal {

namespace {

struct Codes { std::uint8_t plain, shifted, ctrl, alt; };

// In NamedKey order.
constexpr std::array<Codes, 22> table = {{
    {72, 72, 141, 152}, {80, 80, 145, 160}, {75, 75, 115, 155}, {77, 77, 116, 157},
    {71, 71, 119, 151}, {79, 79, 117, 159}, {73, 73, 132, 153}, {81, 81, 118, 161},
    {82, 82, 146, 162}, {83, 83, 147, 163},
    {59, 84, 94, 104}, {60, 85, 95, 105}, {61, 86, 96, 106}, {62, 87, 97, 107},
    {63, 88, 98, 108}, {64, 89, 99, 109}, {65, 90, 100, 110}, {66, 91, 101, 111},
    {67, 92, 102, 112}, {68, 93, 103, 113}, {133, 135, 137, 139}, {134, 136, 138, 140},
}};

// The letters in the order of their scan codes 16-25, 30-38, 44-50.
constexpr const char* letterRows[] = {"qwertyuiop", "asdfghjkl", "zxcvbnm"};
constexpr std::uint8_t letterRowStart[] = {16, 30, 44};

}  // namespace

std::uint8_t scanCode(NamedKey key, unsigned modifiers) {
  const Codes& codes = table[static_cast<std::size_t>(key)];
  if (modifiers & modifier::alt) return codes.alt;
  if (modifiers & modifier::ctrl) return codes.ctrl;
  if (modifiers & modifier::shift) return codes.shifted;
  return codes.plain;
}

std::optional<std::uint8_t> altScanCode(char ch) {
  if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  for (std::size_t row = 0; row < 3; ++row)
    if (const char* at = std::strchr(letterRows[row], ch); ch != '\0' && at != nullptr)
      return static_cast<std::uint8_t>(letterRowStart[row] + (at - letterRows[row]));
  if (ch >= '1' && ch <= '9') return static_cast<std::uint8_t>(120 + (ch - '1'));
  if (ch == '0') return 129;
  if (ch == '-') return 130;
  if (ch == '=') return 131;
  return std::nullopt;
}

}  // namespace terminal
