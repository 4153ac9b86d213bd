// Reading charts back from pictures (a PNG file or the screen itself):
// where the columns are, and where a text appears, drawn in the library's
// own font.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bitmap_font.h"
#include "framebuffer.h"

namespace mlogtest {

struct Picture {
  int width = 0;
  int height = 0;
  std::vector<std::uint32_t> rgb;  // 0xRRGGBB, row-major
  std::uint32_t at(int x, int y) const { return rgb[static_cast<std::size_t>(y * width + x)]; }
  std::size_t colourCount() const;
};

Picture pictureOf(const graphics::Framebuffer& fb);
// nullopt when the file is missing or no PNG (libpng; on Windows the system's decoder).
std::optional<Picture> readPng(const std::string& path);

// The picture at another size by the definition of area averaging, worked
// out on a grid fine enough for both sizes (their least common multiple):
// every pixel becomes a block of fine pixels, every pixel of the result is
// the mean of its block of them, each channel rounded. Slow; for checking.
Picture averagedByDefinition(const Picture& pic, int width, int height);

// A run of neighbouring pixel columns holding series colours.
struct Column {
  int x1, x2, top, bottom;
  int height() const { return bottom - top + 1; }
  int centre() const { return (x1 + x2) / 2; }
};
std::vector<Column> findColumns(const Picture& pic, std::uint32_t fill, std::uint32_t edge);

struct Place {
  int x, y;  // top-left of the text's box
};
// Every place where `text` stands in colour `rgb`, exactly as the font draws
// it (the pixels between the strokes are not that colour).
std::vector<Place> findText(const Picture& pic, std::string_view text, int font_height, std::uint32_t rgb,
                             graphics::TextDirection direction = graphics::TextDirection::across);

inline constexpr std::uint32_t cyan = 0x00AAAA;
inline constexpr std::uint32_t bright_cyan = 0x55FFFF;
inline constexpr std::uint32_t white = 0xFFFFFF;
inline constexpr std::uint32_t yellow = 0xFFFF55;

}  // namespace mlogtest
