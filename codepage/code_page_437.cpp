#include "code_page_437.h"

#include <algorithm>
#include <array>
#include <utility>

namespace codepage {

namespace {

// 0-31 and 127 are the glyphs of the video character generator, not controls.
constexpr std::array<char16_t, 32> lowGlyphs = {
    u' ',    u'\u263A', u'\u263B', u'\u2665', u'\u2666', u'\u2663', u'\u2660', u'\u2022',
    u'\u25D8', u'\u25CB', u'\u25D9', u'\u2642', u'\u2640', u'\u266A', u'\u266B', u'\u263C',
    u'\u25BA', u'\u25C4', u'\u2195', u'\u203C', u'\u00B6', u'\u00A7', u'\u25AC', u'\u21A8',
    u'\u2191', u'\u2193', u'\u2192', u'\u2190', u'\u221F', u'\u2194', u'\u25B2', u'\u25BC'};

constexpr std::array<char16_t, 128> highGlyphs = {
    u'\u00C7', u'\u00FC', u'\u00E9', u'\u00E2', u'\u00E4', u'\u00E0', u'\u00E5', u'\u00E7',
    u'\u00EA', u'\u00EB', u'\u00E8', u'\u00EF', u'\u00EE', u'\u00EC', u'\u00C4', u'\u00C5',
    u'\u00C9', u'\u00E6', u'\u00C6', u'\u00F4', u'\u00F6', u'\u00F2', u'\u00FB', u'\u00F9',
    u'\u00FF', u'\u00D6', u'\u00DC', u'\u00A2', u'\u00A3', u'\u00A5', u'\u20A7', u'\u0192',
    u'\u00E1', u'\u00ED', u'\u00F3', u'\u00FA', u'\u00F1', u'\u00D1', u'\u00AA', u'\u00BA',
    u'\u00BF', u'\u2310', u'\u00AC', u'\u00BD', u'\u00BC', u'\u00A1', u'\u00AB', u'\u00BB',
    u'\u2591', u'\u2592', u'\u2593', u'\u2502', u'\u2524', u'\u2561', u'\u2562', u'\u2556',
    u'\u2555', u'\u2563', u'\u2551', u'\u2557', u'\u255D', u'\u255C', u'\u255B', u'\u2510',
    u'\u2514', u'\u2534', u'\u252C', u'\u251C', u'\u2500', u'\u253C', u'\u255E', u'\u255F',
    u'\u255A', u'\u2554', u'\u2569', u'\u2566', u'\u2560', u'\u2550', u'\u256C', u'\u2567',
    u'\u2568', u'\u2564', u'\u2565', u'\u2559', u'\u2558', u'\u2552', u'\u2553', u'\u256B',
    u'\u256A', u'\u2518', u'\u250C', u'\u2588', u'\u2584', u'\u258C', u'\u2590', u'\u2580',
    u'\u03B1', u'\u00DF', u'\u0393', u'\u03C0', u'\u03A3', u'\u03C3', u'\u00B5', u'\u03C4',
    u'\u03A6', u'\u0398', u'\u03A9', u'\u03B4', u'\u221E', u'\u03C6', u'\u03B5', u'\u2229',
    u'\u2261', u'\u00B1', u'\u2265', u'\u2264', u'\u2320', u'\u2321', u'\u00F7', u'\u2248',
    u'\u00B0', u'\u2219', u'\u00B7', u'\u221A', u'\u207F', u'\u00B2', u'\u25A0', u'\u00A0'};

// MS-DOS's upper-case table for country 001, code page 437, from 80h: the
// one INT 21h AX=6502h returns and the file-name table of AX=6504h, which
// is the same (MS-DOS 4.0's kernel, DOSMES.ASM UCASE_TAB and FILE_UCASE_TAB,
// and COUNTRY.SYS's table for the United States, MKCNTRY.ASM us_ucase, as
// Microsoft published them). A letter whose capital the code page has
// folds to it; the others lose their accent (a circumflex 83h to A, e
// acute 82h to E too); A8h-FFh stay as they are.
constexpr std::array<std::uint8_t, 40> dosCapitals = {
    0x80, 0x9A, 'E',  'A',  0x8E, 'A',  0x8F, 0x80,  // 80h-87h
    'E',  'E',  'E',  'I',  'I',  'I',  0x8E, 0x8F,  // 88h-8Fh
    0x90, 0x92, 0x92, 'O',  0x99, 'O',  'U',  'U',   // 90h-97h
    'Y',  0x99, 0x9A, 0x9B, 0x9C, 0x9D, 0x9E, 0x9F,  // 98h-9Fh
    'A',  'I',  'O',  'U',  0xA5, 0xA5, 0xA6, 0xA7,  // A0h-A7h
};

using ReverseEntry = std::pair<char32_t, std::uint8_t>;

// Sorted by character, for the typed-character lookup.
std::array<ReverseEntry, 256> buildReverse() {
  std::array<ReverseEntry, 256> table{};
  for (int code = 0; code < 256; ++code)
    table[static_cast<std::size_t>(code)] = {cp437ToUnicode(static_cast<std::uint8_t>(code)),
                                             static_cast<std::uint8_t>(code)};
  std::sort(table.begin(), table.end(),
                   [](const ReverseEntry& a, const ReverseEntry& b) { return a.first < b.first; });
  return table;
}

}  // namespace

char32_t cp437ToUnicode(std::uint8_t code) {
  if (code < lowGlyphs.size()) return lowGlyphs[code];
  if (code == 127) return U'\u2302';
  if (code < 128) return code;
  return highGlyphs[code - 128u];
}

std::optional<std::uint8_t> unicodeToCp437(char32_t ch) {
  if (ch < 128) return static_cast<std::uint8_t>(ch);
  static const std::array<ReverseEntry, 256> reverse = buildReverse();
  auto at = std::lower_bound(reverse.begin(), reverse.end(), ch,
                             [](const ReverseEntry& e, char32_t c) { return e.first < c; });
  if (at == reverse.end() || at->first != ch) return std::nullopt;
  return at->second;
}

std::uint8_t upperCp437(std::uint8_t code) {
  if (code >= 'a' && code <= 'z') return static_cast<std::uint8_t>(code - 'a' + 'A');
  if (code >= 0x80 && code - 0x80u < dosCapitals.size()) return dosCapitals[code - 0x80u];
  return code;
}

void appendUtf8(std::string& out, char32_t ch) {
  auto byte = [&](char32_t b) { out.push_back(static_cast<char>(b)); };
  if (ch < 0x80) {
    byte(ch);
  } else if (ch < 0x800) {
    byte(0xC0 | (ch >> 6));
    byte(0x80 | (ch & 0x3F));
  } else if (ch < 0x10000) {
    byte(0xE0 | (ch >> 12));
    byte(0x80 | ((ch >> 6) & 0x3F));
    byte(0x80 | (ch & 0x3F));
  } else {
    byte(0xF0 | (ch >> 18));
    byte(0x80 | ((ch >> 12) & 0x3F));
    byte(0x80 | ((ch >> 6) & 0x3F));
    byte(0x80 | (ch & 0x3F));
  }
}

}  // namespace codepage
