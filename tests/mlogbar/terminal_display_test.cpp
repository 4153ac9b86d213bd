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
#include "test_locales.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

mlogtest::PtyOptions mlogbarIn(const fs::path& folder) {
  return {.argv = {MLOGBAR_PATH},
          .env = {{"MLOG_DISPLAY", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"MLOG_ADAPTER", "vga"},
                  {"LC_ALL", "C.UTF-8"}},
          .workingDir = folder.string()};
}

// The chart's title is on the screen, on whichever row the layout gave it.
bool titleShown(const mlogtest::PtyScreen& app) {
  for (int row = 1; row <= app.screen().rows(); ++row)
    if (app.rowText(row).find("MOTORLOG") != std::string::npos) return true;
  return false;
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

// The chart's title on the alternate screen, where the terminal's entry has
// one: the Linux console's has none (no smcup), so there the chart is drawn
// on the screen the console shows.
bool showsTheChart(const mlogtest::PtyScreen& app, bool alternate) {
  return app.altScreen() == alternate && titleShown(app);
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
    ASSERT_TRUE(app.waitUntil([&] { return showsTheChart(app, std::string_view(term) != "linux"); }, 10s)) << term;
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
    bool alternateScreen;
  };
  const Case cases[] = {
      {"the Linux console", {{"TERM", "linux"}}, false, false},
      {"a Latin-1 locale", {{"LC_ALL", "en_US.ISO-8859-1"}}, true, true},
      {"the C locale", {{"LC_ALL", "C"}}, true, true},
      {"the POSIX locale", {{"LC_ALL", "POSIX"}}, true, true},
  };
  for (const Case& c : cases) {
    auto options = mlogbarIn(folder_);
    for (const auto& [name, value] : c.env) options.env.insert_or_assign(name, value);
    mlogtest::PtyScreen app(options);
    ASSERT_TRUE(app.waitUntil([&] { return showsTheChart(app, c.alternateScreen); }, 10s)) << c.what;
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
    EXPECT_FALSE(titleShown(app)) << c.term << ": no characters";
    app.send("x");
    EXPECT_EQ(app.exitCode(10s), 0) << c.term;
  }
}

// Where the environment's names do not say, the terminal is asked: sixels
// where DA1 says attribute 4 or XTSMGRAPHICS answers, kitty's pictures where
// kitty's query is answered, the characters where nothing answers within a
// tenth of a second. No answer, early or late, is taken for the key.
TEST_F(TerminalDisplayTest, PixelPicturesByWhatTheTerminalAnswers) {
  struct Case {
    const char* what;
    std::string answers;  // sent once the queries are seen
    const char* starts;   // the picture's first bytes; nullptr: the characters
  };
  for (const Case& c : {
           Case{"DA1 with attribute 4", "\x1B[?62;4;22c", "\x1BP0;1;0q"},
           Case{"XTSMGRAPHICS answers", "\x1B[?1;0;1024S\x1B[?62;22c", "\x1BP0;1;0q"},
           Case{"kitty answers its query", "\x1B_Gi=31;OK\x1B\\\x1B[?62;c", "\x1B_Ga=T"},
           Case{"DA1 alone, no attribute 4", "\x1B[?1;2c", nullptr},
           Case{"no answer at all", "", nullptr},
       }) {
    SCOPED_TRACE(c.what);
    auto options = mlogbarIn(folder_);
    options.emulatorAnswers = false;
    mlogtest::PtyScreen app(options);
    const std::string queriesEnd = "\x1B[c";
    ASSERT_TRUE(app.waitUntil([&] { return app.transcript().find(queriesEnd) != std::string::npos; }, 10s));
    const std::size_t asked = app.transcript().find(queriesEnd) + queriesEnd.size();
    app.send(c.answers);
    if (c.starts != nullptr) {
      EXPECT_TRUE(app.waitUntil([&] { return app.transcript().find(c.starts, asked) != std::string::npos; }, 10s));
    } else {
      EXPECT_TRUE(app.waitUntil([&] { return showsTheChart(app, true); }, 10s));
      app.send("\x1B_Gi=31;OK\x1B\\\x1B[?62;4c");  // late, after the wait
    }
    ASSERT_TRUE(app.waitForQuiet(300ms, 5s));
    EXPECT_TRUE(app.running()) << "no answer is the key";
    app.send("x");
    EXPECT_EQ(app.exitCode(10s), 0);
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

// A terminal resized while the chart waits for its key gets the chart drawn
// again in its new size, and one made too small for it the line that says
// so; a key still ends it.
TEST_F(TerminalDisplayTest, AResizeDrawsTheChartAgainInTheNewSize) {
  mlogtest::PtyScreen app(mlogbarIn(folder_));
  ASSERT_TRUE(app.waitUntil([&] { return app.altScreen() && titleShown(app); }, 10s));
  ASSERT_TRUE(app.waitForQuiet(300ms, 5s));
  struct Size {
    int cols, rows;
  };
  for (const Size size : {Size{120, 40}, Size{20, 8}, Size{60, 20}}) {
    const std::string what = std::to_string(size.cols) + "x" + std::to_string(size.rows);
    app.resize(size.rows, size.cols);
    const bool fits = size.cols >= 30;
    ASSERT_TRUE(app.waitUntil([&] { return fits ? titleShown(app) : app.rowText(1).starts_with("Too small for"); }, 10s))
        << what;
    ASSERT_TRUE(app.waitForQuiet(300ms, 5s)) << what;
    if (!fits) continue;
    const mlogtest::CellChartReading chart = chartOn(app);
    const auto title = chart.find(U"MOTORLOG V3.1");
    ASSERT_EQ(title.size(), 1U) << what;
    EXPECT_EQ(title[0].first + 13, size.cols - 1) << what << ": right-aligned at the new width";
    const auto months_title = chart.find(U"Months");
    ASSERT_EQ(months_title.size(), 1U) << what;
    EXPECT_GE(months_title[0].second, size.rows - 3) << what << ": at the new bottom";
    EXPECT_GE(chart.ticks.size(), 3U) << what;
    EXPECT_EQ(chart.columns.size(), 11U) << what;
  }
  app.send("x");
  EXPECT_EQ(app.exitCode(10s), 0);
  mlogtest::expectTerminalRestored(app);
}

// The eighths of a cell (0 its top edge, 8 its bottom) that its glyph and
// reverse video cover, as a terminal without colours shows them; {0, 0}
// for a cell that shows nothing of a column.
std::pair<int, int> inkOf(const mlogtest::ScreenCell& cell) {
  const char32_t c = cell.codepoint;
  if ((c == U' ' && cell.reverse) || std::u32string_view(U"\u2588#\u2572\u2571\u2591\u2592\\/:").find(c) != std::u32string_view::npos)
    return {0, 8};
  if (c >= U'\u2581' && c <= U'\u2587') {
    const int k = static_cast<int>(c - U'\u2580');
    return cell.reverse ? std::pair{0, 8 - k} : std::pair{8 - k, 8};
  }
  if (c == U'\u2580') return {0, 4};
  if (c == U'\u2594' || c == U'\'') return {0, 1};
  if (c == U'_') return {7, 8};
  return {0, 0};
}

// Every cell a column covers shows it, whatever the terminal can do: by a
// glyph of ink or in reverse video, never by a background colour alone,
// which a terminal without colours never shows. Read from the glyphs alone,
// each column grows from the middle of the zero line's row to its value: to
// the eighth where there are eighth blocks, to the nearest cell where not.
TEST_F(TerminalDisplayTest, EveryColumnShowsAtEveryColourDepthAndInEveryLocale) {
  const std::vector<double> values{100, 250, -40, 600, 0, 75, 320, 410, 90, 30, 500, 220};  // the fixture's
  const mlogtest::TestLocales& locales = mlogtest::TestLocales::get();
  struct Case {
    const char* what;
    mlogtest::Environment env;
    bool eighths;
  };
  const Case cases[] = {
      {"no colours (vt100)", {{"TERM", "vt100"}}, true},
      {"a terminal type terminfo does not know", {{"TERM", "no-such-terminal"}}, true},
      {"8 colours (xterm)", {{"TERM", "xterm"}}, true},
      {"16 colours", {{"TERM", "xterm-16color"}}, true},
      {"256 colours", {{"TERM", "xterm-256color"}}, true},
      {"24-bit colour", {{"TERM", "xterm-256color"}, {"COLORTERM", "truecolor"}}, true},
      {"the Linux console", {{"TERM", "linux"}}, false},
      {"no colours, the C locale", {{"TERM", "vt100"}, {"LC_ALL", "C"}}, false},
      {"256 colours, the C locale", {{"TERM", "xterm-256color"}, {"LC_ALL", "C"}}, false},
      {"no colours, Latin-1",
       {{"TERM", "vt100"}, {"LC_ALL", "en_US.ISO-8859-1"}, {"LOCPATH", locales.path().string()}},
       false},
  };
  for (const Case& c : cases) {
    auto options = mlogbarIn(folder_);
    for (const auto& [name, value] : c.env) options.env.insert_or_assign(name, value);
    mlogtest::PtyScreen app(options);
    ASSERT_TRUE(app.waitUntil([&] { return titleShown(app) && app.bytesWritten() > 1000; }, 10s)) << c.what;
    ASSERT_TRUE(app.waitForQuiet(300ms, 5s)) << c.what;
    const mlogtest::CellChartReading chart = chartOn(app);
    ASSERT_GE(chart.ticks.size(), 4U) << c.what;
    const double zero = chart.eighthsOf(0);
    for (std::size_t m = 0; m < 12; ++m) {
      const auto label = chart.find(mlogtest::u32(mlogtest::months[m]));
      ASSERT_EQ(label.size(), 1U) << c.what << ": " << mlogtest::months[m];
      if (values[m] == 0) continue;
      const int column = label[0].first + 1;
      // The column's cells, top to bottom, with no cell between that shows nothing.
      int top = -1, bottom = -1;
      for (int row = 0; row < app.screen().rows(); ++row) {
        const auto [from, to] = inkOf(app.cell(row + 1, column + 1));
        if (from == to) continue;
        EXPECT_TRUE(bottom < 0 || bottom == row * 8 + from) << c.what << ", " << mlogtest::months[m] << ": a gap at row " << row;
        if (top < 0) top = row * 8 + from;
        bottom = row * 8 + to;
      }
      ASSERT_GE(top, 0) << c.what << ", " << mlogtest::months[m] << ": no column";
      const double end = chart.eighthsOf(values[m]);
      const std::string what = std::string(c.what) + ", " + mlogtest::months[m];
      if (c.eighths) {
        EXPECT_EQ(values[m] > 0 ? bottom : top, zero) << what << ": from the value 0";
        EXPECT_NEAR(values[m] > 0 ? top : bottom, values[m] > 0 ? std::min(end, zero - 4) : std::max(end, zero + 4), 0.5)
            << what;
      } else {
        // The cell whose middle is 0 and every cell the column covers half of.
        EXPECT_EQ(values[m] > 0 ? bottom : top, values[m] > 0 ? zero + 4 : zero - 4) << what << ": from the value 0";
        EXPECT_NEAR(values[m] > 0 ? top : bottom, values[m] > 0 ? std::min(end, zero - 4) : std::max(end, zero + 4), 4)
            << what << ": to the nearest cell";
      }
    }
    app.send("x");
    EXPECT_EQ(app.exitCode(10s), 0) << c.what;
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
  // The line ended after it, where the shell's prompt then starts.
  EXPECT_EQ(app.cursor().row, 2);
  EXPECT_EQ(app.cursor().col, 1);
}

// A PNG written while a key is awaited: the terminal shows nothing else, so
// the program says where the chart went and that it waits.
// Once it says so, any key ends it, Ctrl-C and Ctrl-\ among them.
TEST_F(TerminalDisplayTest, APngWrittenWhileAKeyIsAwaitedSaysSo) {
  for (const char* key : {"x", "\x03", "\x1c"}) {
    auto options = mlogbarIn(folder_);
    const std::string png = (folder_ / "chart.png").string();
    options.env["MLOG_DISPLAY"] = "png:" + png;
    mlogtest::PtyScreen app(options);
    const std::string note = "mlogbar: chart written to " + png + "; press a key";
    ASSERT_TRUE(app.waitUntil([&] { return app.transcript().find(note) != std::string::npos; }, 10s));
    EXPECT_TRUE(fs::exists(png));
    EXPECT_TRUE(app.running());
    app.send(key);
    EXPECT_EQ(app.exitCode(10s), 0) << static_cast<int>(key[0]);
    EXPECT_TRUE(mlogtest::modesKept(app)) << static_cast<int>(key[0]);
  }
}

}  // namespace
