/*
 * Checks which video modes an adapter accepts, first by asking adapterAccepts directly and then by
 * setting modes and reading back the screen's size and colours. The fixture tests choose an
 * adapter before setting a mode, since the same mode number may be accepted by one and refused by
 * another.
 */
#include <vector>

#include "display_adapter.h"
#include "graphics_fixture.h"

using namespace graphics;
using mlogtest::GraphicsTest;

namespace {

struct VideoModeTest : GraphicsTest {};

// Runs downwards so that the result can be compared directly with the tables below, which list
// modes from high to low; a mode missing from a table is thereby checked as refused.
std::vector<short> modesAcceptedFrom18Down(DisplayAdapter adapter) {
  std::vector<short> accepted;
  for (short mode = 18; mode >= 0; --mode)
    if (adapterAccepts(adapter, mode)) accepted.push_back(mode);
  return accepted;
}

TEST(VideoModeDisplayAdapterTest, EachCardShowsWhatTheRealOneShows) {
  struct Case {
    const char* name;
    std::vector<short> accepted;
  };
  const Case cases[] = {
      {"vga", {18, 17, 16, 15, 14, 13, 7, 6}},
      {"mcga", {17, 6}},
      {"ega", {16, 14, 13, 6}},
      {"ega-color", {14, 13, 6}},
      {"ega-mono", {15, 7}},
      {"cga", {6}},
      {"hercules", {8, 7}},
      {"mda", {7}},
      {"none", {}},
  };
  for (const Case& c : cases) {
    const auto adapter = parseDisplayAdapter(c.name);
    ASSERT_TRUE(adapter) << c.name;
    EXPECT_EQ(modesAcceptedFrom18Down(*adapter), c.accepted) << c.name;
  }
  // Adapter names are matched in lower case only.
  EXPECT_FALSE(parseDisplayAdapter("VGA"));
  EXPECT_FALSE(parseDisplayAdapter(""));
}

TEST_F(VideoModeTest, EachModeSetsItsResolutionAndColours) {
  struct Case {
    const char* adapter;
    short mode;
    int width, height, colours;
  };
  const Case cases[] = {
      {"vga", 18, 640, 480, 16}, {"vga", 17, 640, 480, 2},      {"vga", 16, 640, 350, 16},
      {"vga", 15, 640, 350, 2},  {"vga", 14, 640, 200, 16},     {"vga", 13, 320, 200, 16},
      {"vga", 6, 640, 200, 2},   {"hercules", 8, 720, 348, 2},
  };
  for (const Case& c : cases) {
    useAdapter(c.adapter);
    ASSERT_NE(_setvideomode(c.mode), 0) << c.mode;
    EXPECT_EQ(currentVideoMode(), c.mode);
    EXPECT_EQ(screen().width, c.width) << c.mode;
    EXPECT_EQ(screen().height, c.height) << c.mode;
    EXPECT_EQ(screen().colours, c.colours) << c.mode;
  }
}

TEST_F(VideoModeTest, RefusedModesLeaveTheDisplayAlone) {
  // A known mode to fall back on: a refused call that changed anything would show in the mode
  // number or in the height of 350.
  ASSERT_NE(_setvideomode(16), 0);
  for (short mode : {short{19}, short{12}, short{11}, short{10}, short{9}, short{8}, short{5}, short{0},
                     short{-2}}) {
    EXPECT_EQ(_setvideomode(mode), 0) << mode;
    EXPECT_EQ(currentVideoMode(), 16) << mode;
    EXPECT_EQ(screen().height, 350) << mode;
  }
  useAdapter("cga");
  EXPECT_EQ(_setvideomode(7), 0);  // CGA has no monochrome text mode
  // The default mode is accepted on this adapter too, and it leaves a screen without pixels.
  EXPECT_NE(_setvideomode(default_mode), 0);
  EXPECT_EQ(currentVideoMode(), default_mode);
  EXPECT_TRUE(screen().pixels.empty());
}

}  // namespace
