// mlogbar at a terminal: the chart is drawn in the alternate screen, a key
// ends it, and the terminal is left as it was, also when a signal ends it.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "pty_screen.h"
#include "temp_folder.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

mlogtest::PtyOptions mlogbar_in(const fs::path& folder) {
  return {.argv = {MLOGBAR_PATH},
          .env = {{"MLOG_DISPLAY", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"MLOG_ADAPTER", "vga"}},
          .workingDir = folder.string()};
}

bool same_modes(const termios& a, const termios& b) {
  return a.c_lflag == b.c_lflag && a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag;
}

class TerminalDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(folder_ / "mlogbar.dat") << "100 250 -40 600 0 75 320 410 90 30 500 220\r\n";
  }
  mlogtest::TempFolder folder_{"mlogbar_tty"};
};

TEST_F(TerminalDisplayTest, AKeyEndsTheChartAndTheTerminalIsAsItWas) {
  mlogtest::PtyScreen app(mlogbar_in(folder_));
  ASSERT_TRUE(app.waitUntil([&] { return app.altScreen() && app.bytesWritten() > 2000; }, 10s));
  ASSERT_TRUE(app.waitForQuiet(300ms, 5s));
  EXPECT_TRUE(app.running()) << "it waits for a key";
  app.send("x");
  EXPECT_EQ(app.exitCode(10s), 0);
  EXPECT_FALSE(app.altScreen());
  EXPECT_TRUE(app.cursor().visible);
  EXPECT_TRUE(same_modes(app.modes(), app.initialModes()));
}

TEST_F(TerminalDisplayTest, ASignalWhileWaitingStillGivesTheTerminalBack) {
  mlogtest::PtyScreen app(mlogbar_in(folder_));
  ASSERT_TRUE(app.waitUntil([&] { return app.altScreen() && app.bytesWritten() > 2000; }, 10s));
  ASSERT_TRUE(app.waitForQuiet(300ms, 5s));
  app.signal(SIGTERM);
  EXPECT_EQ(app.exitCode(10s), -128 - SIGTERM);
  EXPECT_FALSE(app.altScreen());
  EXPECT_TRUE(same_modes(app.modes(), app.initialModes()));
}

}  // namespace
