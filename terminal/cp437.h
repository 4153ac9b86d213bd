#pragma once
// Code page 437, the character set of the PC text screen, and Unicode: every
// one of the 256 codes has a glyph (1-31 and 127 included, as the video
// hardware draws them), so that a screen image shows as it did on the PC.
#include <cstdint>
#include <optional>
#include <string>

namespace terminal {

// The character shown for a code; 0 and 255 show as blanks.
char32_t cp437ToUnicode(std::uint8_t code);

// The code of a typed character, if code page 437 has it (ASCII maps to itself).
std::optional<std::uint8_t> unicodeToCp437(char32_t ch);

void appendUtf8(std::string& out, char32_t ch);

}  // namespace terminal
