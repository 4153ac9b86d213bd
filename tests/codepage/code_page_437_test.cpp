/*
 * Holds the code page's upper-casing and its conversion to and from UTF-8 against tables written
 * by hand. The folding tests name letters as Unicode characters and get their codes from the
 * library's own unicodeToCp437, so a wrong conversion shows up there too. The last two tests work
 * on strings: chosen names with their exact bytes, then the codes 80h to FFh one by one, there and
 * back.
 */
#include "code_page_437.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

namespace {

// MS-DOS's upper-case table for the United States and code page 437, as
// its kernel and COUNTRY.SYS hold it, written here as characters: each of
// the code page's small letters 80h-A7h and the capital DOS folds it to.
struct Fold { char32_t small, capital; };
const std::vector<Fold> dosTable = {
    {U'\u00FC', U'\u00DC'}, {U'\u00E9', U'E'},      {U'\u00E2', U'A'},      {U'\u00E4', U'\u00C4'},
    {U'\u00E0', U'A'},      {U'\u00E5', U'\u00C5'}, {U'\u00E7', U'\u00C7'}, {U'\u00EA', U'E'},
    {U'\u00EB', U'E'},      {U'\u00E8', U'E'},      {U'\u00EF', U'I'},      {U'\u00EE', U'I'},
    {U'\u00EC', U'I'},      {U'\u00E6', U'\u00C6'}, {U'\u00F4', U'O'},      {U'\u00F6', U'\u00D6'},
    {U'\u00F2', U'O'},      {U'\u00FB', U'U'},      {U'\u00F9', U'U'},      {U'\u00FF', U'Y'},
    {U'\u00E1', U'A'},      {U'\u00ED', U'I'},      {U'\u00F3', U'O'},      {U'\u00FA', U'U'},
    {U'\u00F1', U'\u00D1'},
};

// A character without a code is reported with its code point and then counts as code 0, so the
// calling test goes on to its other letters instead of reading an empty optional.
std::uint8_t codeOf(char32_t ch) {
  std::optional<std::uint8_t> c = codepage::unicodeToCp437(ch);
  EXPECT_TRUE(c.has_value()) << "U+" << std::hex << static_cast<unsigned>(ch);
  return c.value_or(0);
}

TEST(CodePage437, SmallLettersFoldByDosTable) {
  for (const Fold& f : dosTable)
    EXPECT_EQ(codepage::upperCp437(codeOf(f.small)), codeOf(f.capital))
        << "U+" << std::hex << static_cast<unsigned>(f.small);
}

// Capitals, box glyphs, Greek letters and signs stay; and folding twice is
// folding once, so a name folded when typed matches one folded when found.
TEST(CodePage437, EveryOtherCodeStaysAndAFoldedLetterFoldsNoFurther) {
  // The counter is an int because a std::uint8_t would wrap from 255 to 0 and the loop would not
  // end.
  for (int c = 0; c < 256; ++c) {
    auto byte = static_cast<std::uint8_t>(c);
    bool ascii = c >= 'a' && c <= 'z';
    bool small = ascii || std::any_of(dosTable.begin(), dosTable.end(),
                                      [&](const Fold& f) { return codeOf(f.small) == byte; });
    std::uint8_t upper = codepage::upperCp437(byte);
    if (ascii) {
      EXPECT_EQ(upper, c - 0x20) << "code " << c;
    }
    if (!small) {
      EXPECT_EQ(upper, byte) << "code " << c << " is no small letter";
    }
    // For 82h, the small e acute, upper is 45h, a plain E, and folding that must give 45h again.
    EXPECT_EQ(codepage::upperCp437(upper), upper) << "code " << c;
  }
}

TEST(CodePage437, NamesBetweenUtf8AndTheCodePage) {
  // An empty cp437 means the whole name must be refused: "CAF\xC3" has three good letters before
  // its cut-off sequence and still gives no value.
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
    // FFh, for one, becomes the two bytes C2h A0h and must come back as the single byte FFh.
    EXPECT_EQ(codepage::utf8ToCp437(codepage::cp437ToUtf8(one)), one) << "code " << code;
  }
}

}  // namespace
