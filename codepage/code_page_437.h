#pragma once
// Code page 437, the character set of the PC, and Unicode: every one of the
// 256 codes has a glyph (1-31 and 127 included, as the video hardware draws
// them), so that a screen image shows as it did on the PC; and the text of
// DOS names, whose letters 80h-FFh are these characters too.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace codepage {

// The character shown for a code; 0 and 255 show as blanks.
char32_t cp437ToUnicode(std::uint8_t code);

// The code of a typed character, if code page 437 has it (ASCII maps to itself).
std::optional<std::uint8_t> unicodeToCp437(char32_t ch);

// The capital DOS folds a letter to, by its upper-case table for the
// United States and this code page: ASCII's; an accented letter to its
// capital where the code page has one (84h a dieresis to 8Eh), else to the
// plain capital (83h a circumflex and 82h e acute to A and E).
std::uint8_t upperCp437(std::uint8_t code);

void appendUtf8(std::string& out, char32_t ch);

// Text as UTF-8, ASCII kept as it is (a control code stays a control code).
std::string cp437ToUtf8(std::string_view cp437);

// The code page 437 text of well-formed UTF-8, or nothing when a character
// is not in the code page (the glyphs of the control codes count as not).
std::optional<std::string> utf8ToCp437(std::string_view utf8);

}  // namespace codepage
