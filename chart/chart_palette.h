// The chart palette: what each palette index of a chart record draws with in
// the mode in force. Colour modes draw areas in colour; two-colour modes tell
// them apart by fill pattern.
#pragma once

#include <array>
#include <cstdint>

#include "framebuffer.h"
#include "raster.h"

namespace chart {

struct ChartPaletteEntry {
  int colour;          // screen colour of text, lines and fills
  int edge;            // screen colour of the outline of a filled area
  graphics::FillPattern fill;
};

struct ChartPalette {
  std::array<ChartPaletteEntry, 16> entries{};
  bool two_colour = false;
  // Indices outside the palette wrap into it, as a palette of 16 would.
  const ChartPaletteEntry& operator[](int index) const {
    return entries[static_cast<std::size_t>(index) & 15U];
  }
};

// Index 0 is the background, 1 the default text and axes, 2 the first series.
inline constexpr int palette_first_series = 2;
inline constexpr int palette_grid = 9;

ChartPalette buildChartPalette(const graphics::Framebuffer& screen);

}  // namespace chart
