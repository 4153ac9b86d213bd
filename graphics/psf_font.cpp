/*
 * Turns the raw bytes of a console font into glyph bitmaps and a map from characters to glyph
 * numbers. parsePsf tells the two formats apart by their leading bytes, has readGlyphs copy the
 * bitmaps, and then reads the Unicode table if the header announces one. That order matters,
 * because the table readers stop at the number of glyphs already loaded. Lookups afterwards go
 * through the finished font, whose map decides how a character is resolved.
 */
#include "psf_font.h"

namespace graphics {
namespace {

std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at) {
  return static_cast<std::uint32_t>(b[at]) | static_cast<std::uint32_t>(b[at + 1]) << 8 |
         static_cast<std::uint32_t>(b[at + 2]) << 16 | static_cast<std::uint32_t>(b[at + 3]) << 24;
}

// One UTF-8 character from the PSF2 table; 0xFFFFFFFF when it is malformed.
char32_t nextUtf8(std::span<const std::uint8_t> b, std::size_t& at) {
  const std::uint8_t lead = b[at++];
  // The lead byte gives the number of continuation bytes. For E2 96 88, extra is 2 and the mask
  // 0x0F leaves 2, then 0x96, then 0x2588.
  int extra = lead < 0x80 ? 0 : lead >= 0xF0 ? 3 : lead >= 0xE0 ? 2 : lead >= 0xC0 ? 1 : -1;
  if (extra < 0) return 0xFFFFFFFF;
  char32_t c = extra == 0 ? lead : lead & (0x3F >> extra);
  for (; extra > 0; --extra) {
    // The offending byte stays unread, so an 0xFF or 0xFE after a broken character still has its
    // effect in the table.
    if (at >= b.size() || (b[at] & 0xC0) != 0x80) return 0xFFFFFFFF;
    c = c << 6 | (b[at++] & 0x3F);
  }
  return c;
}

bool readGlyphs(std::span<const std::uint8_t> bytes, std::size_t offset, std::size_t count,
                 std::size_t size, PsfFont& font, std::string& error) {
  if (count == 0 || size == 0 || offset + count * size > bytes.size()) {
    error = "glyph data is cut short";
    return false;
  }
  for (std::size_t g = 0; g < count; ++g) {
    auto first = bytes.begin() + static_cast<std::ptrdiff_t>(offset + g * size);
    font.glyphs.emplace_back(first, first + static_cast<std::ptrdiff_t>(size));
  }
  return true;
}

// PSF1: 16-bit code points per glyph, 0xFFFE starts a sequence (skipped),
// 0xFFFF ends the glyph's entry.
void readPsf1Table(std::span<const std::uint8_t> b, std::size_t at, PsfFont& font) {
  std::size_t glyph = 0;
  bool in_sequence = false;
  while (at + 1 < b.size() && glyph < font.glyphs.size()) {
    const unsigned code = b[at] | static_cast<unsigned>(b[at + 1]) << 8;
    at += 2;
    if (code == 0xFFFF) {
      ++glyph;
      in_sequence = false;
    } else if (code == 0xFFFE) {
      in_sequence = true;
    } else if (!in_sequence) {
      // emplace keeps the first glyph listed for a character; later duplicates change nothing.
      font.glyph_of.emplace(static_cast<char32_t>(code), glyph);
    }
  }
}

// PSF2: UTF-8 characters per glyph, 0xFE starts a sequence, 0xFF ends the entry.
void readPsf2Table(std::span<const std::uint8_t> b, std::size_t at, PsfFont& font) {
  std::size_t glyph = 0;
  bool in_sequence = false;
  while (at < b.size() && glyph < font.glyphs.size()) {
    if (b[at] == 0xFF) {
      ++at;
      ++glyph;
      in_sequence = false;
    } else if (b[at] == 0xFE) {
      ++at;
      in_sequence = true;
    } else {
      const char32_t c = nextUtf8(b, at);
      if (!in_sequence && c != 0xFFFFFFFF) font.glyph_of.emplace(c, glyph);
    }
  }
}

}  // namespace

// The pointer leads into glyphs, so it is good only while the font lives and that vector is
// unchanged. Once the map has an entry, an unlisted character gives nullptr rather than the glyph
// at its number.
const std::vector<std::uint8_t>* PsfFont::find(char32_t c) const {
  if (!glyph_of.empty()) {
    auto it = glyph_of.find(c);
    return it == glyph_of.end() ? nullptr : &glyphs[it->second];
  }
  return c < glyphs.size() ? &glyphs[c] : nullptr;
}

std::optional<PsfFont> parsePsf(std::span<const std::uint8_t> bytes, std::string& error) {
  PsfFont font;
  if (bytes.size() >= 4 && bytes[0] == 0x36 && bytes[1] == 0x04) {
    const unsigned mode = bytes[2];
    font.width = 8;
    font.height = bytes[3];
    font.bytes_per_row = 1;
    const std::size_t count = (mode & 1U) != 0 ? 512 : 256;
    if (!readGlyphs(bytes, 4, count, static_cast<std::size_t>(font.height), font, error))
      return std::nullopt;
    // The table follows the last glyph: 256 glyphs of 16 bytes put it at 4 + 4096 = 4100.
    if ((mode & 6U) != 0) readPsf1Table(bytes, 4 + count * static_cast<std::size_t>(font.height), font);
    return font;
  }
  if (bytes.size() >= 32 && le32(bytes, 0) == 0x864AB572) {
    const std::uint32_t header_size = le32(bytes, 8);
    const std::uint32_t flags = le32(bytes, 12);
    const std::uint32_t count = le32(bytes, 16);
    const std::uint32_t glyph_size = le32(bytes, 20);
    font.height = static_cast<int>(le32(bytes, 24));
    font.width = static_cast<int>(le32(bytes, 28));
    // Rows are padded to whole bytes, so a width of 12 takes 2.
    font.bytes_per_row = (font.width + 7) / 8;
    // The range tests come first, which keeps the product below at 8 * 64 = 512 or less.
    if (font.height <= 0 || font.width <= 0 || font.height > 64 || font.width > 64 ||
        glyph_size != static_cast<std::uint32_t>(font.bytes_per_row * font.height) || count > 65536) {
      error = "implausible PSF2 header";
      return std::nullopt;
    }
    if (!readGlyphs(bytes, header_size, count, glyph_size, font, error)) return std::nullopt;
    if ((flags & 1U) != 0) readPsf2Table(bytes, header_size + std::size_t{count} * glyph_size, font);
    return font;
  }
  error = "not a PSF font";
  return std::nullopt;
}

}  // namespace graphics
