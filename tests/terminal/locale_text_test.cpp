// A command line between code page 437 and the locale's character set:
// UTF-8, ISO-8859-1 and the C locale's ASCII, each way, whole or not at all.
#include "locale_text.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using terminal::TerminalCharset;

TEST(LocaleText, ACommandLineFromTheLocalesCharacterSetIntoCodePage437) {
  const TerminalCharset utf8("UTF-8"), latin1("ISO-8859-1"), ascii("ANSI_X3.4-1968");
  struct Case { const char* what; const TerminalCharset& charset; std::string text, cp437; };
  const std::vector<Case> cases = {
      {"e acute in UTF-8", utf8, "copy caf\xC3\xA9.dat a:", "copy caf\x82.dat a:"},
      {"a box glyph in UTF-8", utf8, "echo \xE2\x95\x94", "echo \xC9"},
      {"ASCII stays", utf8, "copy log.dat a:", "copy log.dat a:"},
      {"code page 437 already: not UTF-8", utf8, "mlogrest.bat A \x82.DAT", "mlogrest.bat A \x82.DAT"},
      {"oe ligature: not in the code page", utf8, "copy c\xC5\x93ur.dat a:", "copy c\xC5\x93ur.dat a:"},
      {"the smiley glyph of code 1 is no text", utf8, "echo \xE2\x98\xBA", "echo \xE2\x98\xBA"},
      {"e acute and sharp s in ISO-8859-1", latin1, "copy caf\xE9 stra\xDF" "e", "copy caf\x82 stra\xE1" "e"},
      {"a C1 byte is no ISO-8859-1 text", latin1, "\x82\xE9", "\x82\xE9"},
      {"pilcrow: code page 437's only as the glyph of 20", latin1, "\xB6\xE9", "\xB6\xE9"},
      {"the C locale keeps every byte", ascii, "caf\xC3\xA9 \x82", "caf\xC3\xA9 \x82"},
  };
  for (const Case& c : cases) EXPECT_EQ(terminal::cp437FromLocaleText(c.text, c.charset), c.cp437) << c.what;
}

TEST(LocaleText, ACommandLineFromCodePage437IntoTheLocalesCharacterSet) {
  const TerminalCharset utf8("UTF-8"), latin1("ISO-8859-1"), ascii("ANSI_X3.4-1968");
  struct Case { const char* what; const TerminalCharset& charset; std::string cp437, text; };
  const std::vector<Case> cases = {
      {"e acute into UTF-8", utf8, "mlogrest.bat A \x82.DAT", "mlogrest.bat A \xC3\xA9.DAT"},
      {"sharp s into ISO-8859-1", latin1, "mlogback.bat A STRA\xE1" "E.DAT", "mlogback.bat A STRA\xDF" "E.DAT"},
      {"a box glyph ISO-8859-1 lacks: all as it is", latin1, "\x82\xC9", "\x82\xC9"},
      {"the C locale keeps every byte", ascii, "\x82.DAT", "\x82.DAT"},
  };
  for (const Case& c : cases) EXPECT_EQ(terminal::localeTextFromCp437(c.cp437, c.charset), c.text) << c.what;
}

// What a DOS program gives the host comes back as it was: every letter and
// glyph 80h-FFh through UTF-8, and those ISO-8859-1 has through it.
TEST(LocaleText, EveryHighCodeGoesToTheHostAndBack) {
  const TerminalCharset utf8("UTF-8"), latin1("ISO-8859-1");
  for (int code = 0x80; code < 0x100; ++code) {
    const std::string one = "A " + std::string(1, static_cast<char>(code));
    EXPECT_EQ(terminal::cp437FromLocaleText(terminal::localeTextFromCp437(one, utf8), utf8), one) << code;
    const std::string latin = terminal::localeTextFromCp437(one, latin1);
    if (latin != one) {  // else ISO-8859-1 lacks it, and it went as it is
      EXPECT_EQ(terminal::cp437FromLocaleText(latin, latin1), one) << code;
    }
  }
}

}  // namespace
