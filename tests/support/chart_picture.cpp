/*
 * Turns a framebuffer or a PNG file into the same plain RGB picture, so that the searches below
 * work on either. Columns are found by scanning for two colours, and text by drawing it with the
 * library's font and comparing that mask at every position.
 */
#include "chart_picture.h"

#include <png.h>

#include <set>

namespace mlogtest {

std::size_t Picture::colour_count() const { return std::set<std::uint32_t>(rgb.begin(), rgb.end()).size(); }

Picture picture_of(const graphics::Framebuffer& fb) {
  Picture pic{fb.width, fb.height, {}};
  for (std::uint8_t p : fb.pixels) pic.rgb.push_back(fb.rgb[p & 15U]);
  return pic;
}

std::optional<Picture> read_png(const std::string& path) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return std::nullopt;
  // The format must be set between the two libpng calls: it decides both the buffer size computed
  // next and the three bytes per pixel that the loop below unpacks.
  image.format = PNG_FORMAT_RGB;
  std::vector<png_byte> bytes(PNG_IMAGE_SIZE(image));
  if (png_image_finish_read(&image, nullptr, bytes.data(), 0, nullptr) == 0) return std::nullopt;
  Picture pic{static_cast<int>(image.width), static_cast<int>(image.height), {}};
  for (std::size_t i = 0; i + 2 < bytes.size(); i += 3)
    pic.rgb.push_back(std::uint32_t{bytes[i]} << 16 | std::uint32_t{bytes[i + 1]} << 8 | bytes[i + 2]);
  return pic;
}

std::vector<Column> find_columns(const Picture& pic, std::uint32_t fill, std::uint32_t edge) {
  std::vector<Column> columns;
  bool open = false;
  for (int x = 0; x < pic.width; ++x) {
    int top = -1;
    int bottom = -1;
    for (int y = 0; y < pic.height; ++y) {
      const std::uint32_t c = pic.at(x, y);
      if (c != fill && c != edge) continue;
      if (top < 0) top = y;
      bottom = y;
    }
    // A pixel column without either colour ends the run, so the next coloured one starts a new
    // entry.
    if (top < 0) {
      open = false;
      continue;
    }
    if (!open) columns.push_back({x, x, top, bottom});
    Column& col = columns.back();
    col.x2 = x;
    // The extent grows to the highest and lowest pixel of the whole run, so touching shapes of
    // different heights become one column.
    col.top = std::min(col.top, top);
    col.bottom = std::max(col.bottom, bottom);
    open = true;
  }
  return columns;
}

std::vector<Place> find_text(const Picture& pic, std::string_view text, int font_height, std::uint32_t rgb,
                             graphics::TextDirection direction) {
  const graphics::BitmapFont& font = graphics::font_for_height(font_height);
  const bool across = direction == graphics::TextDirection::across;
  // Text that does not run across swaps the box's sides: the font height becomes its width.
  const int w = across ? graphics::text_width(text) : font.height;
  const int h = across ? font.height : graphics::text_width(text);
  graphics::Framebuffer mask(w, h, 2);
  // Strokes are drawn as 1, so a non-zero mask pixel must meet the wanted colour and a zero one
  // must not.
  graphics::draw_text(mask, font, 0, 0, text, 1, direction);
  std::vector<Place> found;
  for (int y = 0; y + h <= pic.height; ++y)
    for (int x = 0; x + w <= pic.width; ++x) {
      bool match = true;
      for (int my = 0; my < h && match; ++my)
        for (int mx = 0; mx < w && match; ++mx)
          match = (mask.at(mx, my) != 0) == (pic.at(x + mx, y + my) == rgb);
      if (match) found.push_back({x, y});
    }
  return found;
}

}  // namespace mlogtest
