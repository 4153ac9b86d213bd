/*
 * Sets a video mode, writes text and searches the resulting picture for it by font height and
 * colour, which checks position, font and colour together. In the default mode it captures
 * standard output instead.
 */
#include <gtest/gtest.h>

#include "chart_picture.h"
#include "graphics_fixture.h"

using namespace graphics;
using mlogtest::findText;
using mlogtest::GraphicsTest;
using mlogtest::pictureOf;

namespace {

struct OuttextTest : GraphicsTest {};

TEST_F(OuttextTest, OuttextDrawsAtTheTextPositionInTheFontOfTheMode) {
  struct Case {
    short mode;
    int font_height;
  };
  for (const Case c : {Case{18, 16}, Case{16, 14}, Case{6, 8}}) {
    ASSERT_NE(_setvideomode(c.mode), 0);
    _settextposition(3, 5);
    const short colour = screen().colours == 16 ? 14 : 1;
    _settextcolor(colour);
    _outtext("Hi!");
    const auto places = findText(pictureOf(screen()), "Hi!", c.font_height, screen().rgb[colour]);
    ASSERT_EQ(places.size(), 1U) << c.mode;
    // Text positions count from 1 and cells are 8 pixels wide: column 5 starts at x = 32, and row
    // 3 in mode 18 at y = 2 * 16 = 32.
    EXPECT_EQ(places[0].x, 4 * 8) << c.mode;
    EXPECT_EQ(places[0].y, 2 * c.font_height) << c.mode;
    // The next text follows on the same row.
    _outtext("ok");
    EXPECT_EQ(findText(pictureOf(screen()), "Hi!ok", c.font_height, screen().rgb[colour]).size(), 1U);
  }
}

TEST_F(OuttextTest, OuttextInTheStartingModeWritesTheBytesUnchanged) {
  // Going through a graphics mode first shows that text output really returns to the plain stream.
  ASSERT_NE(_setvideomode(18), 0);
  ASSERT_NE(_setvideomode(default_mode), 0);
  testing::internal::CaptureStdout();
  _outtext("Error:  can't draw chart");
  EXPECT_EQ(testing::internal::GetCapturedStdout(), "Error:  can't draw chart");
}

}  // namespace
