// Area averaging: every source pixel counts in proportion to the part of a
// result pixel it covers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <vector>

#include "area_scale.h"
#include "chart_picture.h"

using graphics::scaleByArea;

namespace {

// Blue flips between 0 and 255 from one column to the next and red moves by 11 from one row to the
// next, so a result taken from the wrong neighbour shows.
std::vector<std::uint32_t> testPicture(int width, int height) {
  std::vector<std::uint32_t> rgb;
  // Rows go outermost, so pixel (x, y) sits at y * width + x, the index the tests use.
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      rgb.push_back(static_cast<std::uint32_t>((x * 37 + y * 11) % 256) << 16 |
                    static_cast<std::uint32_t>((x * y) % 256) << 8 | static_cast<std::uint32_t>(x % 2 * 255));
  return rgb;
}

TEST(AreaScaleTest, WholeMultiplesCopyEveryPixel) {
  const auto rgb = testPicture(7, 5);
  // Factors 3 and 2 put each result pixel inside one source pixel, so the match must be exact:
  // (20, 9) comes from 4 * 7 + 6 = 34, the last of 35.
  const auto out = scaleByArea(rgb, 7, 5, 21, 10);
  for (int y = 0; y < 10; ++y)
    for (int x = 0; x < 21; ++x)
      ASSERT_EQ(out[static_cast<std::size_t>(y * 21 + x)], rgb[static_cast<std::size_t>(y / 2 * 7 + x / 3)])
          << x << "," << y;
}

TEST(AreaScaleTest, OtherSizesAverageTheAreaCovered) {
  struct Case {
    int width, height, out_width, out_height;
  };
  for (const Case c : {Case{9, 4, 8, 6}, Case{8, 7, 3, 16}, Case{16, 4, 16, 6}}) {
    const auto rgb = testPicture(c.width, c.height);
    const auto out = scaleByArea(rgb, c.width, c.height, c.out_width, c.out_height);
    const mlogtest::Picture want =
        mlogtest::averagedByDefinition({c.width, c.height, rgb}, c.out_width, c.out_height);
    for (int y = 0; y < c.out_height; ++y)
      for (int x = 0; x < c.out_width; ++x)
        for (int shift : {0, 8, 16}) {
          // Signed, because the difference below may be negative.
          const int got = static_cast<int>(out[static_cast<std::size_t>(y * c.out_width + x)] >> shift & 0xFF);
          const int expected = static_cast<int>(want.at(x, y) >> shift & 0xFF);
          // One step per channel is left for rounding.
          EXPECT_LE(std::abs(got - expected), 1) << c.width << "x" << c.height << " to " << c.out_width << "x"
                                                 << c.out_height << " at " << x << "," << y;
        }
  }
}

// Made narrower, a one-pixel line still shows in every row, at the share of
// the result pixel it covers: nothing is dropped.
TEST(AreaScaleTest, NoColumnIsDropped) {
  const int width = 720;
  const int height = 4;
  for (int line = 0; line < width; ++line) {
    std::vector<std::uint32_t> rgb(static_cast<std::size_t>(width * height), 0);
    for (int y = 0; y < height; ++y) rgb[static_cast<std::size_t>(y * width + line)] = 0xFFFFFF;
    const auto out = scaleByArea(rgb, width, height, 640, height);
    std::uint32_t brightest = 0;
    // The rows are identical and the height is kept, so the first row is enough.
    for (int x = 0; x < 640; ++x) brightest = std::max(brightest, out[static_cast<std::size_t>(x)] & 0xFF);
    // A result pixel spans 1.125 columns, so a line touches at most two. Column 4 is the worst
    // case, halved at 4.5: 255 / 1.125 / 2 = 113.3.
    ASSERT_GE(brightest, 113U) << "column " << line;  // at least half of 640/720 of white
  }
}

}  // namespace
