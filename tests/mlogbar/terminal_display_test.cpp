// mlogbar at a terminal: the chart is drawn in the alternate screen, a key
// ends it, and the terminal is left as it was, also when a signal ends it.
// A terminal without pixel graphics gets the chart in characters, read back
// here through libvterm as a user reads it.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "cell_chart_reading.h"
#include "mlogbar_months.h"
#include "pty_screen.h"
#include "special_files.h"
#include "temp_folder.h"
#include "terminal_modes.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

mlogtest::PtyOptions mlogbarIn(const fs::path& folder) {
  return {.argv = {MLOGBAR_PATH},
          .env = {{"MLOG_DISPLAY", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"MLOG_ADAPTER", "vga"},
                  {"LC_ALL", "C.UTF-8"}},
          .workingDir = folder.string()};
}

class TerminalDisplayTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::ofstream(folder_ / "mlogbar.dat") << "100 250 -40 600 0 75 320 410 90 30 500 220\r\n";
  }
  mlogtest::TempFolder folder_{"mlogbar_tty"};
};

// Any key ends the chart, Ctrl-C and Ctrl-\ among them, whatever stands in
// place of the data file; the terminal is left as it was.
TEST_F(TerminalDisplayTest, AKeyEndsTheChartAndTheTerminalIsAsItWas) {
  struct Data {
    const char* what;
    std::function<void(const fs::path&)> make;
  };
  const Data data[] = {
      {"a data file", [](const fs::path&) {}},
      {"a link to /dev/zero",
       [](const fs::path& file) {
         fs::remove(file);
         mlogtest::makeDeviceLink(file, "/dev/zero");
       }},
  };
  struct Key {
    const char* name;
    const char* bytes;
  };
  const Key keys[] = {{"x", "x"}, {"Ctrl-C", "\x03"}, {"Ctrl-\\", "\x1c"}};
  for (const Data& d : data)
    for (const Key& key : keys) {
      const std::string what = std::string(d.what) + ", " + key.name;
      d.make(folder_ / "mlogbar.dat");
      mlogtest::PtyScreen app(mlogbarIn(folder_));
      ASSERT_TRUE(app.waitUntil([&] { return app.altScreen() && app.bytesWritten() > 2000; }, 10s)) << what;
      ASSERT_TRUE(app.waitForQuiet(300ms, 5s)) << what;
      EXPECT_TRUE(app.running()) << what << ": it waits for a key";
      app.send(key.bytes);
      EXPECT_EQ(app.exitCode(10s), 0) << what;
      mlogtest::expectTerminalRestored(app);
    }
}

TEST_F(TerminalDisplayTest, ASignalWhileWaitingStillGivesTheTerminalBack) {
  mlogtest::PtyScreen app(mlogbarIn(folder_));
  ASSERT_TRUE(app.waitUntil([&] { return app.altScreen() && app.bytesWritten() > 2000; }, 10s));
  ASSERT_TRUE(app.waitForQuiet(300ms, 5s));
  app.signal(SIGTERM);
  EXPECT_EQ(app.exitCode(10s), -128 - SIGTERM);
  EXPECT_FALSE(app.altScreen());
  EXPECT_TRUE(mlogtest::modesKept(app));
}

// The chart as the screen shows it once the program has drawn it.
mlogtest::CellChartReading chartOn(const mlogtest::PtyScreen& app) {
  const mlogtest::VtScreen& screen = app.screen();
  return mlogtest::readCellChart({screen.cols(), screen.rows(),
                                    [&](int column, int row) {
                                      const mlogtest::ScreenCell cell = screen.cell(row + 1, column + 1);
                                      return mlogtest::CellView{cell.codepoint, cell.fgIndex(), cell.bgIndex()};
                                    }},
                                   3);
}

// At 80x25, as on the PC's text screen, every label is there as text: the
// title in yellow, each month under its column, the tick values before
// their tick marks, evenly stepped up to the first tick above the largest
// value, and the axis titles.
TEST_F(TerminalDisplayTest, TheChartIn80x25CharactersReadsAsText) {
  for (const char* term : {"xterm-256color", "tmux-256color", "screen", "linux"}) {
    auto options = mlogbarIn(folder_);
    options.env["TERM"] = term;
    mlogtest::PtyScreen app(options);
    ASSERT_TRUE(app.waitUntil([&] { return app.altScreen() && app.screen().rowText(2).find("MOTORLOG") != std::string::npos; }, 10s)) << term;
    ASSERT_TRUE(app.waitForQuiet(300ms, 5s));
    const mlogtest::CellChartReading chart = chartOn(app);

    const auto title = chart.find(U"MOTORLOG V3.1");
    ASSERT_EQ(title.size(), 1U) << term;
    EXPECT_EQ(app.cell(title[0].second + 1, title[0].first + 1).shownFgIndex(), 14) << term << ": yellow";
    const double values[] = {100, 250, -40, 600, 0, 75, 320, 410, 90, 30, 500, 220};
    std::size_t column = 0;
    for (int m = 0; m < 12; ++m) {
      const auto label = chart.find(mlogtest::u32(mlogtest::months[m]));
      ASSERT_EQ(label.size(), 1U) << term << ": " << mlogtest::months[m];
      if (values[m] == 0) continue;
      ASSERT_LT(column, chart.columns.size()) << term;
      EXPECT_NEAR(chart.columns[column++].centre(), label[0].first + 1, 1) << term << ": " << mlogtest::months[m];
    }
    EXPECT_EQ(column, chart.columns.size()) << term << ": eleven columns in cyan";
    EXPECT_EQ(chart.find(U"Months").size(), 1U) << term;
    ASSERT_GE(chart.ticks.size(), 4U) << term;
    const double step = chart.ticks[0].value - chart.ticks[1].value;
    for (std::size_t i = 1; i < chart.ticks.size(); ++i)
      EXPECT_DOUBLE_EQ(chart.ticks[i - 1].value - chart.ticks[i].value, step) << term;
    EXPECT_GE(chart.ticks.front().value, 600) << term;
    EXPECT_LT(chart.ticks.front().value - step, 600) << term;
    EXPECT_LE(chart.ticks.back().value, -40) << term;
    bool zero = false;
    for (const auto& t : chart.ticks) zero = zero || t.value == 0;
    EXPECT_TRUE(zero) << term;

    // Columns grow with their values.
    ASSERT_EQ(chart.columns.size(), 11U) << term;
    EXPECT_LT(chart.columns[3].top, chart.columns[9].top) << term << ": Apr above Nov";
    EXPECT_LT(chart.columns[9].top, chart.columns[1].top) << term << ": Nov above Feb";
    EXPECT_LT(chart.columns[1].top, chart.columns[10].top) << term << ": Feb above Dec";
    EXPECT_GT(chart.columns[2].bottom, chart.columns[2].top) << term << ": Mar hangs below";
    app.send("x");
    EXPECT_EQ(app.exitCode(10s), 0) << term;
  }
}

// The characters follow the terminal: the Linux console's fonts lack the
// eighth blocks, a terminal outside UTF-8 gets ASCII alone.
TEST_F(TerminalDisplayTest, OnlyCharactersTheTerminalShows) {
  struct Case {
    const char* what;
    mlogtest::Environment env;
    bool ascii;
  };
  const Case cases[] = {
      {"the Linux console", {{"TERM", "linux"}}, false},
      {"a Latin-1 locale", {{"LC_ALL", "en_US.ISO-8859-1"}}, true},
      {"the C locale", {{"LC_ALL", "C"}}, true},
      {"the POSIX locale", {{"LC_ALL", "POSIX"}}, true},
  };
  for (const Case& c : cases) {
    auto options = mlogbarIn(folder_);
    for (const auto& [name, value] : c.env) options.env.insert_or_assign(name, value);
    mlogtest::PtyScreen app(options);
    ASSERT_TRUE(app.waitUntil([&] { return app.altScreen() && app.screen().rowText(2).find("MOTORLOG") != std::string::npos; }, 10s)) << c.what;
    ASSERT_TRUE(app.waitForQuiet(300ms, 5s));
    if (c.ascii) {
      for (unsigned char byte : app.transcript()) ASSERT_LT(byte, 0x80) << c.what;
    }
    EXPECT_EQ(app.transcript().find("\xE2\x96\x81"), std::string::npos) << c.what << ": no eighth blocks";
    EXPECT_GE(chartOn(app).ticks.size(), 4U) << c.what;
    app.send("x");
    EXPECT_EQ(app.exitCode(10s), 0) << c.what;
  }
}

// A terminal that shows pixel pictures still gets the picture: kitty's
// graphics protocol, or sixels.
TEST_F(TerminalDisplayTest, APixelTerminalGetsThePicture) {
  struct Case {
    const char* term;
    const char* starts;
  };
  for (const Case c : {Case{"xterm-kitty", "\x1b_G"}, Case{"foot", "\x1bP0;1;0q"}}) {
    auto options = mlogbarIn(folder_);
    options.env["TERM"] = c.term;
    mlogtest::PtyScreen app(options);
    ASSERT_TRUE(app.waitUntil([&] { return app.transcript().find(c.starts) != std::string::npos; }, 10s)) << c.term;
    ASSERT_TRUE(app.waitForQuiet(300ms, 5s));
    EXPECT_EQ(app.screen().rowText(2).find("MOTORLOG"), std::string::npos) << c.term << ": no characters";
    app.send("x");
    EXPECT_EQ(app.exitCode(10s), 0) << c.term;
  }
}

// What mlogbar says about its data file would be hidden by the chart on the
// alternate screen and gone with it: it is said again on standard error
// once the user's screen is back.
TEST_F(TerminalDisplayTest, TheDataFileMessageIsShownAfterTheScreenIsGivenBack) {
  struct Case {
    const char* what;
    std::function<void()> make;
    const char* message;
  };
  const Case cases[] = {
      {"no file", [&] { fs::remove(folder_ / "mlogbar.dat"); },
       "mlogbar: Error in opening file mlogbar.dat: No such file or directory"},
      {"a word", [&] { std::ofstream(folder_ / "mlogbar.dat") << "10 20\r\n$30\r\n"; },
       "mlogbar: mlogbar.dat line 2: \"$30\" is not a number; 2 months read (Jan to Feb), the rest show 0"},
  };
  for (const Case& c : cases) {
    c.make();
    mlogtest::PtyScreen app(mlogbarIn(folder_));
    ASSERT_TRUE(app.waitUntil([&] { return app.altScreen() && app.bytesWritten() > 2000; }, 10s)) << c.what;
    ASSERT_TRUE(app.waitForQuiet(300ms, 5s));
    app.send("x");
    EXPECT_EQ(app.exitCode(10s), 0) << c.what;
    EXPECT_FALSE(app.altScreen());
    const std::string& out = app.transcript();
    const std::size_t given_back = out.rfind("\x1b[?1049l");
    ASSERT_NE(given_back, std::string::npos) << c.what;
    EXPECT_NE(out.find(c.message, given_back), std::string::npos) << c.what;
    // As far as it fits on one row of the screen.
    const std::string start = std::string(c.message).substr(0, 60);
    bool shown = false;
    for (int row = 1; row <= 25; ++row) shown = shown || app.rowText(row).find(start) != std::string::npos;
    EXPECT_TRUE(shown) << c.what << ": on the user's screen";
  }
}

// A chart the library cannot draw: the terminal's screen is given back
// blank, as a mode set leaves it, the message stands at its top-left, and
// the program ends without waiting for a key.
TEST_F(TerminalDisplayTest, CantDrawChartStandsAtTheTopLeft) {
  std::ofstream(folder_ / "mlogbar.dat") << "1e39";
  mlogtest::PtyScreen app(mlogbarIn(folder_));
  EXPECT_EQ(app.exitCode(10s), 0);
  EXPECT_FALSE(app.altScreen());
  EXPECT_EQ(app.rowText(1).substr(0, 26), "Error:  can't draw chart  ");
  EXPECT_EQ(app.cursor().row, 1);
  EXPECT_EQ(app.cursor().col, 25);
}

// A PNG written while a key is awaited: the terminal shows nothing else, so
// the program says where the chart went and that it waits.
TEST_F(TerminalDisplayTest, APngWrittenWhileAKeyIsAwaitedSaysSo) {
  auto options = mlogbarIn(folder_);
  const std::string png = (folder_ / "chart.png").string();
  options.env["MLOG_DISPLAY"] = "png:" + png;
  mlogtest::PtyScreen app(options);
  const std::string note = "mlogbar: chart written to " + png + "; press a key";
  ASSERT_TRUE(app.waitUntil([&] { return app.transcript().find(note) != std::string::npos; }, 10s));
  EXPECT_TRUE(fs::exists(png));
  EXPECT_TRUE(app.running());
  app.send("x");
  EXPECT_EQ(app.exitCode(10s), 0);
}

}  // namespace
