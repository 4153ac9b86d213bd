// The screen of a graphics mode: one colour index per pixel and the RGB of
// each index as the adapter shows it. Header-only so the display modules can
// read it without linking the library.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace graphics {

// Every mode fills the 4:3 picture of a PC monitor, whatever its pixel count:
// the pixels of a 640x350 mode are taller than wide.
inline constexpr int monitor_aspect_width = 4;
inline constexpr int monitor_aspect_height = 3;

struct Framebuffer {
  int width = 0;
  int height = 0;
  int colours = 0;                       // indices 0 .. colours-1 are in use
  std::array<std::uint32_t, 16> rgb{};   // 0xRRGGBB per colour index
  std::vector<std::uint8_t> pixels;      // row-major, width * height

  Framebuffer() = default;
  Framebuffer(int w, int h, int colourCount)
      : width(w), height(h), colours(colourCount),
        pixels(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0) {}

  std::uint8_t at(int x, int y) const {
    return pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                  static_cast<std::size_t>(x)];
  }
  bool contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
  void set(int x, int y, int colour) {
    if (contains(x, y))
      pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
             static_cast<std::size_t>(x)] = static_cast<std::uint8_t>(colour);
  }

  // Packed 0xRRGGBB of every pixel scaled to the monitor's 4:3 picture,
  // out_width wide (each source pixel sampled, nearest neighbour).
  std::vector<std::uint32_t> toDisplayRgb(int out_width, int out_height) const {
    std::vector<std::uint32_t> out(static_cast<std::size_t>(out_width) *
                                   static_cast<std::size_t>(out_height));
    for (int y = 0; y < out_height; ++y) {
      const int sy = static_cast<int>(static_cast<long long>(y) * height / out_height);
      for (int x = 0; x < out_width; ++x) {
        const int sx = static_cast<int>(static_cast<long long>(x) * width / out_width);
        out[static_cast<std::size_t>(y) * static_cast<std::size_t>(out_width) +
            static_cast<std::size_t>(x)] = rgb[at(sx, sy) & 15U];
      }
    }
    return out;
  }
};

}  // namespace graphics
