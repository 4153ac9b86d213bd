/*
 * Pins down how names become a DosName, a base of up to eight characters and an extension of up to
 * three, and when two of them match. Host names enter through dosNameOf as UTF-8, typed names and
 * patterns through parseDosName, and stored names through parseFoundDosName; each gives an empty
 * optional for a name it refuses. The comparing functions take the parsed names and must agree
 * with one another, and two further functions turn a DosName back into text.
 */
#include "dos_names.h"

#include <gtest/gtest.h>


namespace dos {
namespace {

TEST(DosNames, OnlyHostNamesThatAre8Dot3NamesAreVisible) {
  struct Case { std::string host; std::optional<dos::DosName> seen; };
  // Lengths count code page characters, not host bytes: eight e acutes take 16 bytes of UTF-8 and
  // fit, nine do not. A lone \xe9 is not valid UTF-8, and the oe ligature (\xc5\x93) has no place
  // in code page 437, so both are refused.
  const std::vector<Case> cases = {
      {"LOG.DAT", dos::DosName{"LOG", "DAT"}},     {"log.dat", dos::DosName{"LOG", "DAT"}},
      {"README", dos::DosName{"README", ""}},      {"ABCDEFGH.TXT", dos::DosName{"ABCDEFGH", "TXT"}},
      {"A$_~!(1).{}", dos::DosName{"A$_~!(1)", "{}"}},
      {"ABCDEFGHI", std::nullopt},            {"A.TEXT", std::nullopt},
      {"verylongname.txt", std::nullopt},     {"a.b.c", std::nullopt},
      {"LOG.", std::nullopt},                 {".hidden", std::nullopt},
      {"na me", std::nullopt},                {"caf\xc3\xa9", dos::DosName{"CAF\x82", ""}},
      {"caf\xe9", std::nullopt},              {"\xc5\x93uf", std::nullopt},
      {"\xe2\x98\xba.dat", std::nullopt},     {"\xe2\x95\x94", dos::DosName{"\xC9", ""}},
      {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", dos::DosName{"\x82\x82\x82\x82\x82\x82\x82\x82", ""}},
      {"\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9\xc3\xa9", std::nullopt},
      {"x\x1b[2J", std::nullopt},             {"tab\t", std::nullopt},
      {"a*b", std::nullopt},                  {".", std::nullopt},
  };
  // Comparing optionals covers refusals and values at once, since an empty result equals nullopt
  // and no name.
  for (const Case& c : cases) EXPECT_EQ(dos::dosNameOf(c.host), c.seen) << c.host;
}

TEST(DosNames, WildcardsMatchByTheDirectorySearchRules) {
  struct Case { std::string name, pattern; bool matches; };
  // Base and extension match separately, as if padded with blanks. A ? also accepts the padding,
  // so LOG?.DAT finds LOG.DAT, but a plain blank accepts no letter, so L?.DAT does not. A * takes
  // the rest of its part and what follows it there is ignored, which is why *A.DAT finds LOG.DAT.
  // A pattern without a dot asks for an empty extension.
  const std::vector<Case> cases = {
      {"LOG.DAT", "*.*", true},       {"README", "*.*", true},     {"LOG.DAT", "*", false},
      {"README", "*", true},          {"README", "*.", true},      {"LOG.DAT", "L*.D*", true},
      {"LOG.DAT", "*A.DAT", true},    {"LOGS.DAT", "LOG?.DAT", true}, {"LOG.DAT", "LOG?.DAT", true},
      {"LOG.DAT", "L?.DAT", false},   {"LOG.DAT", "log.dat", true},   {"LOG.DAT", "LOG", false},
      {"LOG.DAT", "LOG.D?", false},   {"LOG.DA", "LOG.D?", true},     {"LOG.DA", "LOG.DAT", false},   {"CAR.DAT", "*.TXT", false},
  };
  for (const Case& c : cases) {
    auto name = dos::dosNameOf(c.name);
    auto pattern = dos::parseDosName(c.pattern, true);
    // An assertion that stops the test, because both optionals are dereferenced next.
    ASSERT_TRUE(name && pattern) << c.name << " " << c.pattern;
    EXPECT_EQ(dos::matchesPattern(*name, *pattern), c.matches) << c.name << " against " << c.pattern;
  }
}

// In code page 437, its letters 80h-FFh are name characters: a name given
// to DOS is folded by DOS's upper-case table, a name found stored keeps
// them as they are.
TEST(DosNames, NamesWithTheCodePagesLettersAreFoldedWhenGivenAndKeptWhenFound) {
  struct Case { const char* what; std::string text; std::optional<dos::DosName> given, found; };
  const std::vector<Case> cases = {
      {"e acute", "caf\x82.dat", dos::DosName{"CAFE", "DAT"}, dos::DosName{"CAF\x82", "DAT"}},
      {"a capital E acute stays", "CAF\x90.DAT", dos::DosName{"CAF\x90", "DAT"}, dos::DosName{"CAF\x90", "DAT"}},
      {"u and a dieresis have capitals", "\x81\x84", dos::DosName{"\x9A\x8E", ""}, dos::DosName{"\x81\x84", ""}},
      {"a circumflex loses its accent", "p\x83te", dos::DosName{"PATE", ""}, dos::DosName{"P\x83TE", ""}},
      {"y dieresis and u acute", "\x98\xA3", dos::DosName{"YU", ""}, dos::DosName{"\x98\xA3", ""}},
      {"in the extension", "a.\xA4", dos::DosName{"A", "\xA5"}, dos::DosName{"A", "\xA4"}},
      {"E5h first", "\xE5X", dos::DosName{"\xE5X", ""}, dos::DosName{"\xE5X", ""}},
      {"eight of them", "\x82\x82\x82\x82\x82\x82\x82\x82", dos::DosName{"EEEEEEEE", ""},
       dos::DosName{"\x82\x82\x82\x82\x82\x82\x82\x82", ""}},
      {"nine are too long", "\x82\x82\x82\x82\x82\x82\x82\x82\x82", std::nullopt, std::nullopt},
      {"a control code still is none", "caf\x07", std::nullopt, std::nullopt},
  };
  for (const Case& c : cases) {
    // The same bytes go through both parsers: \x83 turns into A when typed, while the stored form
    // raises just the ASCII letters around it.
    EXPECT_EQ(dos::parseDosName(c.text), c.given) << c.what;
    EXPECT_EQ(dos::parseFoundDosName(c.text), c.found) << c.what;
  }
}

// A found name against a typed one, both folded by DOS's table: e acute is
// E to DOS, and E acute is not.
TEST(DosNames, FoundNamesMatchTypedNamesAsDosFoldsThem) {
  struct Case { std::string found, typed; bool matches; };
  // Folding applies to both sides, so \x83 and \x85 meet as A, while \x81 becomes \x9A and
  // therefore never equals a plain U. The literals are split before BER because a hex escape would
  // otherwise take the B and E as further digits.
  const std::vector<Case> cases = {
      {"CAF\x82.DAT", "caf\x82.dat", true},  {"CAF\x82.DAT", "CAFE.DAT", true},
      {"CAF\x82.DAT", "CAF\x90.DAT", false}, {"CAF\x90.DAT", "caf\x90.dat", true},
      {"CAF\x90.DAT", "cafe.dat", false},    {"CAF\x82.DAT", "CAF?.DAT", true},
      {"\x81" "BER", "\x9A" "ber", true},    {"\x81" "BER", "UBER", false},
      {"P\x83TE", "pate", true},             {"P\x83TE", "p\x85te", true},
  };
  for (const Case& c : cases) {
    auto name = dos::parseFoundDosName(c.found);
    ASSERT_TRUE(name) << c.found;
    auto pattern = dos::parseDosName(c.typed, true);
    ASSERT_TRUE(pattern) << c.typed;
    EXPECT_EQ(dos::matchesPattern(*name, *pattern), c.matches) << c.found << " against " << c.typed;
    // Equality and lookup keys are compared for plain names only; a pattern such as CAF?.DAT can
    // match a name it is not equal to.
    if (!dos::hasWildcards(c.typed)) {
      EXPECT_EQ(dos::sameDosName(*name, *dos::parseDosName(c.typed)), c.matches) << c.found << " is " << c.typed;
      // Keys must be equal exactly when the names match, or a lookup by key would disagree with a
      // direct comparison.
      EXPECT_EQ(dos::dosLookupKey(*name) == dos::dosLookupKey(*pattern), c.matches) << c.found << " by key";
    }
  }
}

TEST(DosNames, TextDropsTheDotOfAnEmptyExtensionAndTheKeyKeepsIt) {
  struct Case { dos::DosName name; std::string text, key; };
  // The names are built directly, so no parser has a part in the result.
  const std::vector<Case> cases = {
      {{"LOG", "DAT"}, "LOG.DAT", "LOG.DAT"},
      {{"README", ""}, "README", "README."},
      {{"A", "B"}, "A.B", "A.B"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(dos::dosNameText(c.name), c.text) << c.text;
    EXPECT_EQ(dos::dosNameKey(c.name), c.key) << c.key;
  }
  // The letters a and z are the two ends of the range that changes, so a bound off by one would
  // show here.
  EXPECT_EQ(dos::upperAscii('a'), 'A');
  EXPECT_EQ(dos::upperAscii('z'), 'Z');
  EXPECT_EQ(dos::upperAscii('C'), 'C');
  EXPECT_EQ(dos::upperAscii('\xe9'), '\xe9');  // ASCII only: a Latin-1 letter stays
}

}  // namespace
}  // namespace dos
