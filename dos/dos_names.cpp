/*
 * Turns typed or host names into 8.3 names, compares them, and applies wildcards for matching and
 * renaming. Both parsing routes meet in split(), which checks the fields and folds case: fully for
 * typed names, ASCII only for found ones. Found names may therefore still hold small letters from
 * 80h up, so comparisons and lookup keys fold again. Host names are UTF-8 and pass through code
 * page 437 before they are checked.
 */
#include "dos_names.h"

#include <algorithm>
#include <array>

#include "code_page_437.h"

namespace dos {

namespace {

// Dot and space are absent, so a second dot makes a name invalid: A.B.C has the extension "B.C",
// which is refused.
constexpr std::string_view dosSpecials = "!#$%&'()-@^_`{}~";

// The letters 80h-FFh of the code page are name characters to DOS.
bool isDosNameChar(unsigned char c, bool pattern) {
  if (c >= 0x80) return true;
  if (c >= 'A' && c <= 'Z') return true;
  if (c >= 'a' && c <= 'z') return true;
  if (c >= '0' && c <= '9') return true;
  if (pattern && (c == '*' || c == '?')) return true;
  return dosSpecials.find(static_cast<char>(c)) != std::string_view::npos;
}

// Lengths count code page bytes, one per character, which is why host names are converted before
// they get here.
bool validField(std::string_view field, std::size_t maxLength, bool pattern) {
  if (field.size() > maxLength) return false;
  return std::all_of(field.begin(), field.end(),
                     [&](char c) { return isDosNameChar(static_cast<unsigned char>(c), pattern); });
}

// A name DOS is given is folded by its upper-case table; a name found on a
// medium or in a host folder keeps its letters 80h-FFh as they are, as the
// listing of DOS shows them (only ASCII's small letters are taken as the
// capitals they stand for).
enum class Fold { given, found };

std::optional<DosName> split(std::string_view text, bool pattern, Fold fold) {
  if (text.empty() || text == "." || text == "..") return std::nullopt;
  std::size_t dot = text.find('.');
  std::string_view base = text.substr(0, dot);
  std::string_view ext = dot == std::string_view::npos ? std::string_view{} : text.substr(dot + 1);
  // Only a pattern may start with a dot; a plain name needs a base.
  if (base.empty() && !pattern) return std::nullopt;
  if (!validField(base, 8, pattern) || !validField(ext, 3, pattern)) return std::nullopt;
  if (fold == Fold::found) return DosName{upperAscii(base), upperAscii(ext)};
  return DosName{upperDosName(base), upperDosName(ext)};
}


template <std::size_t N>
std::array<char, N> padded(std::string_view field, bool pattern) {
  std::array<char, N> out;
  out.fill(' ');
  for (std::size_t i = 0; i < field.size() && i < N; ++i) {
    if (pattern && field[i] == '*') {
      std::fill(out.begin() + static_cast<std::ptrdiff_t>(i), out.end(), '?');
      break;
    }
    out[i] = field[i];
  }
  return out;
}

// Folds the name but not the pattern, which must already be in capitals, as parseDosName() leaves
// it. '?' also matches the padding, so LOG? matches LOG, while an empty extension pattern matches
// only names without an extension.
template <std::size_t N>
bool fieldMatches(std::string_view name, std::string_view pattern) {
  auto n = padded<N>(upperDosName(name), false);
  auto p = padded<N>(pattern, true);
  for (std::size_t i = 0; i < N; ++i)
    if (p[i] != '?' && p[i] != n[i]) return false;
  return true;
}

}  // namespace

char upperAscii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

std::string upperAscii(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upperAscii(c);
  return out;
}

// The cast keeps bytes 80h-FFh from turning negative on their way into the code page's table.
char upperDosChar(char c) { return static_cast<char>(codepage::upperCp437(static_cast<std::uint8_t>(c))); }

std::string upperDosName(std::string_view text) {
  std::string out(text);
  for (char& c : out) c = upperDosChar(c);
  return out;
}

std::string dosNameText(const DosName& name) { return name.ext.empty() ? name.base : name.base + "." + name.ext; }

// The dot is kept even without an extension (LOG.), unlike in dosNameText(). Fields hold no dot
// themselves, so different names cannot share a key.
std::string dosNameKey(const DosName& name) { return name.base + "." + name.ext; }

std::optional<DosName> dosNameOf(std::string_view hostName) {
  // "LOG." would be a second host spelling of LOG.
  if (!hostName.empty() && hostName.back() == '.') return std::nullopt;
  // Empty when the name has no code page 437 spelling; such a file is invisible to DOS.
  std::optional<std::string> text = dosSpellingOf(hostName);
  if (!text) return std::nullopt;
  return split(*text, false, Fold::found);
}

std::optional<std::string> dosSpellingOf(std::string_view hostName) { return codepage::utf8ToCp437(hostName); }

std::string hostSpellingOf(std::string_view dosText) { return codepage::cp437ToUtf8(dosText); }

std::optional<DosName> parseDosName(std::string_view typed, bool pattern) {
  return split(typed, pattern, Fold::given);
}

std::optional<DosName> parseFoundDosName(std::string_view stored) { return split(stored, false, Fold::found); }

DosName foldedDosName(const DosName& name) { return DosName{upperDosName(name.base), upperDosName(name.ext)}; }

bool sameDosName(const DosName& a, const DosName& b) { return foldedDosName(a) == foldedDosName(b); }

std::string dosLookupKey(const DosName& name) { return dosNameKey(foldedDosName(name)); }

// The extension is not looked at, so NUL.TXT is the device too. The base is compared as it stands
// and must be in capitals, as the parsing functions deliver it.
bool isDeviceName(const DosName& name) {
  const std::string& b = name.base;
  if (b == "NUL" || b == "CON" || b == "AUX" || b == "PRN") return true;
  bool numbered = b.size() == 4 && (b.starts_with("COM") || b.starts_with("LPT"));
  // COM1 to COM4 and LPT1 to LPT3; COM5 and LPT4 are ordinary names.
  return numbered && b[3] >= '1' && b[3] <= (b[0] == 'C' ? '4' : '3');
}

namespace {
// Builds one field of the new name: '?' takes the old character at the same position, or nothing
// past its end, and '*' takes the rest of the old field and stops. ABC with X?Z? gives XBZ; REPORT
// with X* gives XEPORT.
std::string renamedField(std::string_view field, std::string_view pattern) {
  std::string out;
  for (std::size_t i = 0; i < pattern.size(); ++i) {
    if (pattern[i] == '*') return out + std::string(i < field.size() ? field.substr(i) : std::string_view{});
    if (pattern[i] != '?') out += pattern[i];
    else if (i < field.size()) out += field[i];
  }
  return out;
}

std::pair<std::string_view, std::string_view> fields(std::string_view name) {
  std::size_t dot = name.find('.');
  if (dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}
}  // namespace

std::string renamedByPattern(std::string_view name, std::string_view pattern) {
  auto [base, ext] = fields(name);
  auto [basePattern, extPattern] = fields(pattern);
  std::string newExt = renamedField(ext, extPattern);
  return renamedField(base, basePattern) + (newExt.empty() ? "" : "." + newExt);
}

bool hasWildcards(std::string_view text) { return text.find_first_of("*?") != std::string_view::npos; }

// Both fields must match, so * alone finds LOG but not LOG.DAT, which needs *.* or the like.
bool matchesPattern(const DosName& name, const DosName& pattern) {
  return fieldMatches<8>(name.base, pattern.base) && fieldMatches<3>(name.ext, pattern.ext);
}

}  // namespace dos
