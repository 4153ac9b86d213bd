#pragma once
// DOS file names over host names: which host names DOS can see, the 8.3
// form it sees them in, and the wildcard match of the DOS directory search.
#include <optional>
#include <string>
#include <string_view>

namespace dos {

// A DOS name split into its base (1-8 characters) and extension (0-3).
struct DosName {
  std::string base;
  std::string ext;
  bool operator==(const DosName&) const = default;
};

// The name as DOS writes it: "BASE.EXT", or "BASE" when it has no extension.
std::string dosNameText(const DosName& name);

// "BASE.EXT" with the dot kept when there is no extension ("LOG."): the key
// of a name among a folder's entries, and the order they are listed in.
std::string dosNameKey(const DosName& name);

// The DOS form of a host name in UTF-8, or nothing when DOS cannot see it:
// only names that already are 8.3 names of the characters DOS allows,
// ASCII's and code page 437's letters, are visible; ASCII's letters in
// upper case, the code page's as they are (café.dat is CAFé.DAT, found as
// CAFE.DAT by sameDosName).
// Long names, several dots, blanks, control characters, escapes,
// characters outside the code page and bytes that are not UTF-8 make a name
// invisible, so the listing, IF EXIST and COPY all skip it alike.
std::optional<DosName> dosNameOf(std::string_view hostName);

// A host folder's name in DOS's code page 437, case kept, or nothing when
// a character is not in it; and the UTF-8 host name of a DOS name, the
// other way, so that a name goes to a host folder and back as it was.
std::optional<std::string> dosSpellingOf(std::string_view hostName);
std::string hostSpellingOf(std::string_view dosText);

// The same test for a name given to DOS in code page 437 (typed, or made
// for a COPY target), whose letters 80h-FFh DOS allows, folded as DOS folds
// it (upperDosName); wildcards allowed when `pattern`. "." and ".." are
// not names.
std::optional<DosName> parseDosName(std::string_view typed, bool pattern = false);

// A name found stored on a medium, read as it is: the same test, only
// ASCII's small letters taken as capitals.
std::optional<DosName> parseFoundDosName(std::string_view stored);

// Whether two names are one to DOS, each folded by upperDosName; the key
// of a name for such a lookup.
bool sameDosName(const DosName& a, const DosName& b);
DosName foldedDosName(const DosName& name);
std::string dosLookupKey(const DosName& name);

bool hasWildcards(std::string_view text);

// The directory search of DOS: both sides folded (upperDosName) and
// padded to 8 + 3 with blanks, `*`
// fills the rest of its field with `?`, and `?` matches any character,
// the padding blank included. A pattern without a dot has a blank
// extension; "*.*" matches every name.
bool matchesPattern(const DosName& name, const DosName& pattern);

// NUL, CON, AUX, PRN, COM1-COM4 and LPT1-LPT3, with any extension: DOS
// finds these devices under their names in every folder, so no file can
// have such a name.
bool isDeviceName(const DosName& name);

// A name made from `name` by a DOS target pattern, field by field: each
// `?` takes the character in its place, a `*` the rest of the field, any
// other character stands for itself ("LOG.DAT" by "*.BAK" is "LOG.BAK").
// Case is kept as given on both sides.
std::string renamedByPattern(std::string_view name, std::string_view pattern);

// A name's letters as DOS folds a name it is given, by its upper-case
// table (codepage::upperCp437): é and â to E and A, ä to Ä.
std::string upperDosName(std::string_view text);
char upperDosChar(char c);

std::string upperAscii(std::string_view text);
char upperAscii(char c);

}  // namespace dos
