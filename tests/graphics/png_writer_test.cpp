/*
 * Writes a framebuffer to a PNG, reads it back and compares the colours pixel by pixel; a path
 * that cannot be created must give false and an error naming it.
 */
#include <gtest/gtest.h>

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
    // 7 shares no factor with 2 or 16, so neighbours in a row differ and any 16 in a row show
    // every colour. Pixel (1, 1) gets 10 of 16 colours, or 0 of 2.
    for (int y = 0; y < fb.height; ++y)
      for (int x = 0; x < fb.width; ++x) fb.set(x, y, (x * 7 + y * 3) % colours);
    std::string error;
    ASSERT_TRUE(write_png(path.string(), fb, error)) << error;
    const auto pic = mlogtest::read_png(path.string());
    ASSERT_TRUE(pic);
    EXPECT_EQ(pic->rgb, mlogtest::picture_of(fb).rgb) << colours << " colours";
  }
}

TEST(PngWriterTest, AFileThatCannotBeMadeIsReported) {
  Framebuffer fb(8, 8, 2);
  std::string error;
  EXPECT_FALSE(write_png("/nonexistent-folder/chart.png", fb, error));
  EXPECT_NE(error.find("/nonexistent-folder/chart.png"), std::string::npos);
}

}  // namespace
