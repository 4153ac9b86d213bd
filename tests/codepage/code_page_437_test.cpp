#include "code_page_437.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace {

// Latin-1's own case pairs are 20h apart (U+00E0-U+00FE, but the division
// sign): the oracle for the capital of each of the code page's letters.
std::uint8_t expectedUpper(std::uint8_t code) {
  char32_t ch = codepage::cp437ToUnicode(code);
  if (code >= 'a' && code <= 'z') return static_cast<std::uint8_t>(code - 0x20);
  if (code < 0x80 || ch < 0xE0 || ch > 0xFE || ch == 0xF7) return code;
  return codepage::unicodeToCp437(ch - 0x20).value_or(code);
}

TEST(CodePage437, EveryLetterFoldsToItsCapitalWhereTheCodePageHasOne) {
  for (int code = 0; code < 256; ++code) {
    auto c = static_cast<std::uint8_t>(code);
    EXPECT_EQ(codepage::upperCp437(c), expectedUpper(c)) << "code " << code;
  }
}

TEST(CodePage437, TheAccentedCapitalsOfDosNames) {
  struct Case { const char* what; std::uint8_t lower, upper; };
  const std::vector<Case> cases = {
      {"e acute", 0x82, 0x90},   {"u dieresis", 0x81, 0x9A}, {"a dieresis", 0x84, 0x8E},
      {"a ring", 0x86, 0x8F},    {"c cedilla", 0x87, 0x80},  {"ae", 0x91, 0x92},
      {"o dieresis", 0x94, 0x99}, {"n tilde", 0xA4, 0xA5},
      {"a circumflex: no capital in the code page", 0x83, 0x83},
      {"y dieresis: no capital in the code page", 0x98, 0x98},
      {"a capital stays", 0x90, 0x90},  {"a box glyph stays", 0xC9, 0xC9},
      {"sigma is no Latin letter", 0xE5, 0xE5},  {"ASCII", 'q', 'Q'},
  };
  for (const Case& c : cases) EXPECT_EQ(codepage::upperCp437(c.lower), c.upper) << c.what;
}

TEST(CodePage437, NamesBetweenUtf8AndTheCodePage) {
  struct Case { const char* what; std::string utf8; std::optional<std::string> cp437; };
  const std::vector<Case> cases = {
      {"ASCII", "LOG.DAT", "LOG.DAT"},
      {"e acute", "CAF\xC3\xA9.DAT", "CAF\x82.DAT"},
      {"capitals", "\xC3\x84\xC3\x96\xC3\x9C", "\x8E\x99\x9A"},
      {"a box glyph, three bytes", "\xE2\x95\x94", "\xC9"},
      {"no-break space", "\xC2\xA0", "\xFF"},
      {"not in the code page", "\xC5\x93", std::nullopt},
      {"Latin-1, not UTF-8", "caf\xE9", std::nullopt},
      {"overlong slash", "\xC0\xAF", std::nullopt},
      {"cut short", "CAF\xC3", std::nullopt},
      {"a surrogate", "\xED\xA0\x80", std::nullopt},
      {"the smiley glyph of code 1 is no text", "\xE2\x98\xBA", std::nullopt},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(codepage::utf8ToCp437(c.utf8), c.cp437) << c.what;
    if (c.cp437) {
      EXPECT_EQ(codepage::cp437ToUtf8(*c.cp437), c.utf8) << c.what;
    }
  }
}

TEST(CodePage437, EveryHighCodeRoundTripsThroughUtf8) {
  for (int code = 0x80; code < 0x100; ++code) {
    std::string one(1, static_cast<char>(code));
    EXPECT_EQ(codepage::utf8ToCp437(codepage::cp437ToUtf8(one)), one) << "code " << code;
  }
}

}  // namespace
