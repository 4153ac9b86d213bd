#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

#include "chart_picture.h"
#include "png_writer.h"
#include "raster.h"
#include "temp_folder.h"

using namespace graphics;

namespace {

TEST(PngWriterTest, WritesEveryPixelInItsColour) {
  const mlogtest::TempFolder folder("mlog_png");
  const auto path = folder / "picture.png";
  for (int colours : {2, 16}) {
    Framebuffer fb(37, 11, colours);  // a width that is no multiple of 8 pixels
    fb.rgb = {0x000000, 0xFFFFFF, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
              0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0x123456};
    for (int y = 0; y < fb.height; ++y)
      for (int x = 0; x < fb.width; ++x) fb.set(x, y, (x * 7 + y * 3) % colours);
    std::string error;
    ASSERT_TRUE(writePng(path.string(), fb, error)) << error;
    const auto pic = mlogtest::readPng(path.string());
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->rgb, mlogtest::pictureOf(fb).rgb) << colours << " colours";
  }
}

// The pHYs chunk of a PNG file read straight from its bytes (the chunk
// layout of https://www.w3.org/TR/png/#11pHYs): pixels per unit across,
// down, and the unit.
std::optional<std::array<std::uint32_t, 3>> physicalPixelSize(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const auto word = [&](std::size_t at) {
    std::uint32_t v = 0;
    for (std::size_t i = 0; i < 4; ++i) v = v << 8 | static_cast<unsigned char>(bytes[at + i]);
    return v;
  };
  for (std::size_t at = 8; at + 12 <= bytes.size(); at += 12 + word(at))
    if (bytes.compare(at + 4, 4, "pHYs") == 0 && word(at) == 9)
      return std::array<std::uint32_t, 3>{word(at + 8), word(at + 12), static_cast<unsigned char>(bytes[at + 16])};
  return std::nullopt;
}

// Every mode fills a 4:3 monitor: a mode whose pixels are not square there
// says their shape; a square one says nothing.
TEST(PngWriterTest, NonSquarePixelsCarryTheirShape) {
  mlogtest::TempFolder folder("mlog_png");
  struct Case {
    int width, height;
    std::optional<std::array<std::uint32_t, 3>> phys;  // across, down, unit (0: none, a ratio)
  };
  const Case cases[] = {
      {640, 480, std::nullopt},    {640, 350, std::array<std::uint32_t, 3>{48, 35, 0}},
      {640, 200, std::array<std::uint32_t, 3>{12, 5, 0}}, {320, 200, std::array<std::uint32_t, 3>{6, 5, 0}},
      {720, 348, std::array<std::uint32_t, 3>{45, 29, 0}},
  };
  for (const Case& c : cases) {
    const std::string path = (folder / "mode.png").string();
    std::string error;
    ASSERT_TRUE(writePng(path, Framebuffer(c.width, c.height, 2), error)) << error;
    EXPECT_EQ(physicalPixelSize(path), c.phys) << c.width << "x" << c.height;
    const auto pic = mlogtest::readPng(path);
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->width, c.width) << "the mode's own pixels";
    EXPECT_EQ(pic->height, c.height);
  }
}

TEST(PngWriterTest, AFileThatCannotBeMadeIsReported) {
  Framebuffer fb(8, 8, 2);
  std::string error;
  EXPECT_FALSE(writePng("/nonexistent-folder/chart.png", fb, error));
  EXPECT_NE(error.find("/nonexistent-folder/chart.png"), std::string::npos);
}

}  // namespace
