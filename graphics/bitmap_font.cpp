/*
 * Picks one of three fixed fonts by cell height and plots the set bits of each glyph into the
 * framebuffer, pixel by pixel.
 */
#include "bitmap_font.h"

namespace graphics {

extern const std::uint8_t vga_font_8x8[];
extern const std::uint8_t vga_font_8x14[];
extern const std::uint8_t vga_font_8x16[];

const BitmapFont& fontForHeight(int cell_height) {
  static const BitmapFont f8{8, vga_font_8x8};
  static const BitmapFont f14{14, vga_font_8x14};
  static const BitmapFont f16{16, vga_font_8x16};
  return cell_height >= 16 ? f16 : cell_height >= 14 ? f14 : f8;
}

void drawText(Framebuffer& fb, const BitmapFont& font, int x, int y, std::string_view text,
               int colour, TextDirection direction) {
  const int length = static_cast<int>(text.size());
  for (int i = 0; i < length; ++i) {
    // Without the unsigned cast a byte from 0x80 up could turn negative and index before the
    // table.
    const std::uint8_t* glyph =
        font.glyphs + static_cast<std::size_t>(static_cast<unsigned char>(text[static_cast<std::size_t>(i)])) *
                          static_cast<std::size_t>(font.height);
    for (int row = 0; row < font.height; ++row)
      for (int col = 0; col < glyph_width; ++col) {
        if ((glyph[row] >> (7 - col) & 1U) == 0) continue;
        // Upward, with two characters, the first one's left column lands at y + 15 and the last
        // one's right column at y.
        if (direction == TextDirection::across)
          fb.set(x + i * glyph_width + col, y + row, colour);
        else
          fb.set(x + row, y + (length - i) * glyph_width - 1 - col, colour);
      }
  }
}

}  // namespace graphics
