/*
 * Measures pictures pixel by pixel, as packed 0xRRGGBB values. pictureOf turns a framebuffer's
 * palette indices into such a picture, and the other functions work on any Picture, wherever it
 * came from. findColumns and findText compare colours exactly, so they suit pictures whose colours
 * have not been blended by scaling. averagedByDefinition gives a reference result for scaling,
 * using whole-number pixel weights.
 */
#include "chart_picture.h"

#include <algorithm>
#include <numeric>
#include <set>

namespace mlogtest {

std::size_t Picture::colourCount() const { return std::set<std::uint32_t>(rgb.begin(), rgb.end()).size(); }

Picture pictureOf(const graphics::Framebuffer& fb) {
  Picture pic{fb.width, fb.height, {}};
  for (std::uint8_t p : fb.pixels) pic.rgb.push_back(fb.rgb[p & 15U]);
  return pic;
}

Picture averagedByDefinition(const Picture& pic, int width, int height) {
  // Both sizes divide the fine grid exactly. From 3 pixels to 2 it is 6 wide, with blocks of 3 and
  // source pixels of 2, so the first result pixel takes source pixel 0 twice and pixel 1 once. All
  // sizes must be above zero, or the divisions below fail.
  const long fine_width = std::lcm(static_cast<long>(pic.width), static_cast<long>(width));
  const long fine_height = std::lcm(static_cast<long>(pic.height), static_cast<long>(height));
  const long block_width = fine_width / width;
  const long block_height = fine_height / height;
  const long source_width = fine_width / pic.width;
  const long source_height = fine_height / pic.height;
  Picture out{width, height, {}};
  for (long y = 0; y < height; ++y)
    for (long x = 0; x < width; ++x) {
      // The block's fine rows and columns fall on source pixels in runs: add
      // up each source pixel once with the count of its fine pixels.
      double sum[3] = {0, 0, 0};
      for (long fy = y * block_height; fy < (y + 1) * block_height;) {
        const long sy = fy / source_height;
        // The run ends at the source pixel's edge or the block's, whichever comes first, so it is
        // at least 1 and never spills into the next block.
        const long rows = std::min((sy + 1) * source_height, (y + 1) * block_height) - fy;
        for (long fx = x * block_width; fx < (x + 1) * block_width;) {
          const long sx = fx / source_width;
          const long columns = std::min((sx + 1) * source_width, (x + 1) * block_width) - fx;
          const std::uint32_t c = pic.at(static_cast<int>(sx), static_cast<int>(sy));
          for (int k = 0; k < 3; ++k) sum[k] += static_cast<double>(c >> (16 - 8 * k) & 0xFF) * static_cast<double>(rows * columns);
          fx += columns;
        }
        fy += rows;
      }
      std::uint32_t pixel = 0;
      // Channels go in from red to blue, each shifting the earlier ones up; adding 0.5 before the
      // cut rounds to nearest.
      for (double channel : sum)
        pixel = pixel << 8 | static_cast<std::uint32_t>(channel / static_cast<double>(block_width * block_height) + 0.5);
      out.rgb.push_back(pixel);
    }
  return out;
}

std::vector<Column> findColumns(const Picture& pic, std::uint32_t fill, std::uint32_t edge) {
  std::vector<Column> columns;
  bool open = false;
  for (int x = 0; x < pic.width; ++x) {
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < pic.height; ++y) {
      const std::uint32_t c = pic.at(x, y);
      // Other colours between the first and last match don't split a column; only the outer rows
      // count.
      if (c != fill && c != edge) continue;
      if (top < 0) top = y;
      bottom = y;
    }
    if (top < 0) {
      open = false;
      continue;
    }
    // Only a pixel column without either colour ends a run, so touching bars merge and the box
    // grows to hold both: tops 40 and 38 give 38.
    if (!open) columns.push_back({x, x, top, bottom});
    Column& col = columns.back();
    col.x2 = x;
    col.top = std::min(col.top, top);
    col.bottom = std::max(col.bottom, bottom);
    open = true;
  }
  return columns;
}

std::vector<Place> findText(const Picture& pic, std::string_view text, int font_height, std::uint32_t rgb,
                             graphics::TextDirection direction) {
  const graphics::BitmapFont& font = graphics::fontForHeight(font_height);
  const bool across = direction == graphics::TextDirection::across;
  const int w = across ? graphics::textWidth(text) : font.height;
  const int h = across ? font.height : graphics::textWidth(text);
  graphics::Framebuffer mask(w, h, 2);
  graphics::drawText(mask, font, 0, 0, text, 1, direction);
  std::vector<Place> found;
  for (int y = 0; y + h <= pic.height; ++y)
    for (int x = 0; x + w <= pic.width; ++x) {
      bool match = true;
      // Must agree both ways: a stroke pixel in another colour rules the place out, and so does a
      // pixel of the text's colour between the strokes.
      for (int my = 0; my < h && match; ++my)
        for (int mx = 0; mx < w && match; ++mx)
          match = (mask.at(mx, my) != 0) == (pic.at(x + mx, y + my) == rgb);
      if (match) found.push_back({x, y});
    }
  return found;
}

}  // namespace mlogtest
