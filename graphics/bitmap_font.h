// The PC-style 8-pixel-wide bitmap fonts (8x8, 8x14, 8x16), glyphs in code
// page 437 order, and text drawing with them.
#pragma once

#include <cstdint>
#include <string_view>

#include "framebuffer.h"

namespace graphics {

struct BitmapFont {
  int height;                  // 8, 14 or 16
  const std::uint8_t* glyphs;  // 256 glyphs of `height` rows, top bit leftmost
};

inline constexpr int glyph_width = 8;

// The font whose cell height is nearest to cell_height from below (8 at least).
const BitmapFont& fontForHeight(int cell_height);

inline int textWidth(std::string_view text) { return static_cast<int>(text.size()) * glyph_width; }

// Draws the glyph pixels only (the background shows through). Across: (x, y)
// is the top-left of the first glyph. Upward: the text reads from bottom to
// top, turned a quarter left; (x, y) is the top-left of the turned text.
enum class TextDirection { across, upward };
void drawText(Framebuffer& fb, const BitmapFont& font, int x, int y, std::string_view text,
               int colour, TextDirection direction = TextDirection::across);

}  // namespace graphics
