// The window as the X server shows it: mlogbar's Hercules chart (720x348)
// in a window under Xvfb at 1280x1024, read back with a screenshot. The
// window is the mode at 4:3 at the largest whole multiple that fits, the
// picture in it the mode's screen averaged over the area each window pixel
// covers, so the title reads "MOTORLOG" and no column of a glyph is lost.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <thread>

#include "chart_picture.h"
#include "headless_bound.h"
#include "run_program.h"
#include "temp_folder.h"
#include "virtual_x.h"

#include "x_client.h"  // last: Xlib's macros

// Xlib keeps some allocations until exit by design.
extern "C" const char* __lsan_default_options() { return "detect_leaks=0"; }

using namespace std::chrono_literals;
using namespace mlogtest;

namespace {

Picture screenshot(::Display* d, Window w) {
  XWindowAttributes attributes{};
  if (XGetWindowAttributes(d, w, &attributes) == 0) return {};  // gone
  Picture pic{attributes.width, attributes.height, {}};
  XImage* image = XGetImage(d, w, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (image == nullptr) return {};
  for (int y = 0; y < pic.height; ++y)
    for (int x = 0; x < pic.width; ++x) {
      const unsigned long p = XGetPixel(image, x, y);
      const auto channel = [&](unsigned long mask) {
        int shift = 0;
        while (mask != 0 && (mask & 1UL) == 0) {
          mask >>= 1;
          ++shift;
        }
        return static_cast<std::uint32_t>((p >> shift) & 0xFF);
      };
      pic.rgb.push_back(channel(image->red_mask) << 16 | channel(image->green_mask) << 8 |
                        channel(image->blue_mask));
    }
  XDestroyImage(image);
  return pic;
}

int largestDifference(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height) return 256;
  int largest = 0;
  for (std::size_t i = 0; i < a.rgb.size(); ++i)
    for (int shift : {0, 8, 16})
      largest = std::max(largest, std::abs(static_cast<int>(a.rgb[i] >> shift & 0xFF) -
                                           static_cast<int>(b.rgb[i] >> shift & 0xFF)));
  return largest;
}

// The screenshot back at the mode's rows: from each mode row the window row
// through its middle (mostly that row's own pixels), bright or dark.
Picture atModeRows(const Picture& shot, int rows) {
  Picture pic{shot.width, rows, {}};
  for (int y = 0; y < rows; ++y) {
    const int row = static_cast<int>((y + 0.5) * shot.height / rows);
    for (int x = 0; x < shot.width; ++x) {
      const std::uint32_t c = shot.at(x, row);
      const unsigned sum = (c >> 16 & 0xFF) + (c >> 8 & 0xFF) + (c & 0xFF);
      pic.rgb.push_back(sum > 3 * 127 ? 0xFFFFFF : 0x000000);
    }
  }
  return pic;
}

TEST(WindowScreenshotTest, HerculesReadsMotorlogInTheWindow) {
  if (!xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
  VirtualX x("1280x1024x24");
  if (!x.ready()) GTEST_SKIP() << "Xvfb gave no display number within 10 s";
  TempFolder folder("mlogbar_window");
  std::ofstream(folder / "mlogbar.dat") << "120.5 80 -20 150 300 0 45 610 1200 95.25 20 330\r\n";

  // The mode's own pixels, from the PNG display.
  const std::string png = (folder / "screen.png").string();
  const ProgramRun drawn = runProgram(MLOGBAR_PATH, {}, {.folder = folder, .env = {{"MLOG_ADAPTER", "hercules"}, {"MLOG_DISPLAY", "png:" + png}}}, 30s);
  ASSERT_EQ(drawn.exitCode, 0) << drawn.err;
  const std::optional<Picture> screen = readPng(png);
  ASSERT_TRUE(screen);
  ASSERT_EQ(screen->width, 720);
  ASSERT_EQ(screen->height, 348);
  const auto title = findText(*screen, "MOTORLOG V3.1", 14, 0xFFFFFF);
  ASSERT_EQ(title.size(), 1U);

  // The window; standard input is no terminal, and still it waits for a key
  // from the window. (SDL and D-Bus keep allocations until exit by design;
  // a sanitizer build would count them as leaks.)
  Program window(MLOGBAR_PATH, {},
                 {.folder = folder,
                  .env = {{"MLOG_ADAPTER", "hercules"}, {"MLOG_DISPLAY", unset}, {"DISPLAY", x.display()},
                          {"WAYLAND_DISPLAY", unset}, {"SDL_VIDEODRIVER", unset}, {"LSAN_OPTIONS", "detect_leaks=0"}}});
  XConnection d = openX(x.display());
  ASSERT_TRUE(d);
  std::optional<Window> w;
  Picture shot;
  Picture expected;
  for (auto deadline = std::chrono::steady_clock::now() + 10s; std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(50ms)) {
    if (!w) w = windowNamed(d.get(), "MOTORLOG");
    if (!w) continue;
    shot = screenshot(d.get(), *w);
    if (shot.width == 0) continue;  // the window could not be read this time: no picture to compare
    if (expected.width != shot.width) expected = averagedByDefinition(*screen, shot.width, shot.height);
    if (largestDifference(shot, expected) <= 1) break;
  }
  ASSERT_TRUE(w) << "no window named MOTORLOG within 10 s";
  // 720 wide at 4:3; twice that does not fit nine tenths of 1280x1024.
  EXPECT_EQ(shot.width, 720);
  EXPECT_EQ(shot.height, 540);
  EXPECT_LE(largestDifference(shot, expected), 1) << "the screen averaged over the window's pixels";
  const auto read_back = findText(atModeRows(shot, screen->height), "MOTORLOG V3.1", 14, 0xFFFFFF);
  ASSERT_EQ(read_back.size(), 1U) << "the title reads MOTORLOG V3.1, every glyph column there";
  EXPECT_EQ(read_back[0].x, title[0].x);
  EXPECT_EQ(read_back[0].y, title[0].y);

  pressAKey(d.get(), *w);
  const ProgramRun ended = window.finish(headless_bound + 5s);
  EXPECT_FALSE(ended.timedOut) << "a key in the window ends it";
  EXPECT_EQ(ended.exitCode, 0) << ended.err;
}

}  // namespace
