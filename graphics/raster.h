// Drawing primitives on a framebuffer: clipped rectangles, lines and 8x8
// fill patterns (how two-colour modes tell areas apart).
#pragma once

#include <array>
#include <cstdint>

#include "framebuffer.h"

namespace graphics {

// Eight rows of eight bits, the top bit the leftmost pixel; a set bit draws
// the colour, a clear bit leaves the pixel alone.
using FillPattern = std::array<std::uint8_t, 8>;
inline constexpr FillPattern solid_pattern{0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};

struct Rect {
  int x1, y1, x2, y2;  // inclusive corners
};

void fillRect(Framebuffer& fb, Rect r, int colour, const FillPattern& pattern = solid_pattern);
void frameRect(Framebuffer& fb, Rect r, int colour);
void horizontalLine(Framebuffer& fb, int x1, int x2, int y, int colour, std::uint8_t style = 0xFF);
void verticalLine(Framebuffer& fb, int x, int y1, int y2, int colour, std::uint8_t style = 0xFF);

}  // namespace graphics
