/*
 * Draws by storing colour numbers in the framebuffer's pixels, clipped to its edges. Patterns and
 * line styles are aligned to screen coordinates, not to the shape's corner, so neighbouring areas
 * with the same pattern join without a seam.
 */
#include "raster.h"

#include <algorithm>

namespace graphics {

void fillRect(Framebuffer& fb, Rect r, int colour, const FillPattern& pattern) {
  const int x1 = std::max(std::min(r.x1, r.x2), 0);
  const int x2 = std::min(std::max(r.x1, r.x2), fb.width - 1);
  const int y1 = std::max(std::min(r.y1, r.y2), 0);
  const int y2 = std::min(std::max(r.y1, r.y2), fb.height - 1);
  // A rectangle wholly outside ends up reversed: x from 700 to 710 on a width of 640 gives 700 and
  // 639.
  if (x1 > x2 || y1 > y2) return;
  const auto value = static_cast<std::uint8_t>(colour);
  for (int y = y1; y <= y2; ++y) {
    std::uint8_t* line = fb.pixels.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(fb.width);
    const unsigned row = pattern[static_cast<std::size_t>(y & 7)];
    if (row == 0xFF) {
      std::fill(line + x1, line + x2 + 1, value);  // the common case: whole windows and columns
      continue;
    }
    // A row of 0x80 colours x = 0, 8, 16 and so on.
    for (int x = x1; x <= x2; ++x)
      if ((row >> (7 - (x & 7)) & 1U) != 0) line[x] = value;
  }
}

void frameRect(Framebuffer& fb, Rect r, int colour) {
  horizontalLine(fb, r.x1, r.x2, r.y1, colour);
  horizontalLine(fb, r.x1, r.x2, r.y2, colour);
  verticalLine(fb, r.x1, r.y1, r.y2, colour);
  verticalLine(fb, r.x2, r.y1, r.y2, colour);
}

// style is an 8-pixel on/off mask repeated along the line, as in dotted grids.
void horizontalLine(Framebuffer& fb, int x1, int x2, int y, int colour, std::uint8_t style) {
  if (x1 > x2) std::swap(x1, x2);
  for (int x = std::max(x1, 0); x <= std::min(x2, fb.width - 1); ++x)
    if ((style >> (7 - (x & 7)) & 1U) != 0) fb.set(x, y, colour);
}

// The style's top bit belongs to rows divisible by 8, so 0xAA draws the even rows.
void verticalLine(Framebuffer& fb, int x, int y1, int y2, int colour, std::uint8_t style) {
  if (y1 > y2) std::swap(y1, y2);
  for (int y = std::max(y1, 0); y <= std::min(y2, fb.height - 1); ++y)
    if ((style >> (7 - (y & 7)) & 1U) != 0) fb.set(x, y, colour);
}

}  // namespace graphics
