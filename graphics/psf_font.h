// Reader for PC Screen Font files (PSF1 and PSF2), the console fonts of
// Linux: a fixed-size bitmap per glyph and an optional Unicode table that
// says which characters each glyph shows.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace graphics {

struct PsfFont {
  int width = 0;
  int height = 0;
  int bytes_per_row = 0;
  std::vector<std::vector<std::uint8_t>> glyphs;   // height * bytes_per_row each
  std::map<char32_t, std::size_t> glyph_of;        // from the Unicode table

  // The glyph that shows this character: from the table, else (fonts without
  // one) the glyph at the character's own number.
  const std::vector<std::uint8_t>* find(char32_t c) const;
};

// The font in these (already uncompressed) bytes; nullopt with a reason in
// error when they are not a PSF font.
std::optional<PsfFont> parsePsf(std::span<const std::uint8_t> bytes, std::string& error);

}  // namespace graphics
