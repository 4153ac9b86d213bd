// The real mlogbar, run in a folder of its own with the chart sent to a PNG
// file, read back from the picture.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "chart_picture.h"
#include "mlogbar_months.h"
#include "run_program.h"
#include "special_files.h"
#include "temp_folder.h"

using namespace mlogtest;
namespace fs = std::filesystem;

namespace {

// The real mlogbar in a folder of its own, standard input at its end, both
// output streams collected. While it runs, `meanwhile` is called about
// every 10 ms.
class MlogbarTest : public ::testing::Test {
 protected:
  void writeData(const std::string& bytes) const {
    std::ofstream(folder_ / "mlogbar.dat", std::ios::binary) << bytes;
  }
  ProgramRun runWith(const Environment& env, const std::function<void()>& meanwhile = {}) const {
    return Program(MLOGBAR_PATH, {}, {.folder = folder_, .env = env}).finish(std::chrono::seconds(30), meanwhile);
  }
  ProgramRun run(const char* adapter = "vga", const std::function<void()>& meanwhile = {}) const {
    return runWith({{"MLOG_ADAPTER", adapter}, {"MLOG_DISPLAY", "png:" + png().string()}}, meanwhile);
  }
  fs::path png() const { return folder_ / "chart.png"; }

  TempFolder folder_{"mlogbar_test"};
};

// The signed column height of each month in a 640x480 chart, in pixels.
std::vector<int> monthHeights(const Picture& pic) {
  std::vector<int> heights(12, 0);
  const auto columns = findColumns(pic, cyan, bright_cyan);
  // Positive columns end right above the zero line, negative ones reach below it.
  int zero = pic.height;
  for (const Column& c : columns) zero = std::min(zero, c.bottom + 1);
  for (int m = 0; m < 12; ++m) {
    const auto label = findText(pic, months[m], 16, white);
    EXPECT_EQ(label.size(), 1U) << months[m];
    if (label.empty()) continue;
    for (const Column& c : columns)
      if (std::abs(c.centre() - (label[0].x + 12)) <= 2)
        heights[static_cast<std::size_t>(m)] = c.top < zero ? c.height() : -c.height();
  }
  return heights;
}

void expectChartOf(const Picture& pic, const std::vector<double>& values, const std::string& what) {
  const std::vector<int> heights = monthHeights(pic);
  double largest = 0;
  int tallest = 0;
  for (std::size_t m = 0; m < 12; ++m)
    if (std::fabs(values[m]) > largest) {
      largest = std::fabs(values[m]);
      tallest = std::abs(heights[m]);
    }
  for (std::size_t m = 0; m < 12; ++m) {
    const double expected = largest == 0 ? 0 : values[m] / largest * tallest;
    EXPECT_NEAR(heights[m], expected, 1.5) << what << ", " << months[m];
  }
}

// Every data file gets its chart; whatever leaves months empty short of the
// end of the data is said on standard error in one line.
TEST_F(MlogbarTest, DataFilesAsDosWritesThemAndWhyAMonthIsEmpty) {
  const fs::path data = folder_ / "mlogbar.dat";
  const auto bytes = [&](std::string content) { return [&, content] { writeData(content); }; };
  struct Case {
    const char* what;
    std::function<void()> make;  // puts mlogbar.dat in place; nothing: no file
    std::string out;
    std::vector<double> values;
    std::string err;
  };
  const std::vector<double> none(12, 0);
  const std::string cannot_open = "mlogbar: Error in opening file mlogbar.dat: ";
  const Case cases[] = {
      {"no file", [] {}, "Error in opening file\r\n", none, cannot_open + "No such file or directory\n"},
      {"a folder", [&] { fs::create_directory(data); }, "Error in opening file\r\n", none,
       cannot_open + "Is a directory\n"},
      {"a link that loops", [&] { fs::create_symlink("mlogbar.dat", data); }, "Error in opening file\r\n", none,
       cannot_open + "Too many levels of symbolic links\n"},
      {"empty file", bytes(""), "", none, ""},
      {"white space only", bytes(" \r\n\t\n  "), "", none, ""},
      {"five numbers", bytes("10 20 30 40 50\r\n"), "", {10, 20, 30, 40, 50, 0, 0, 0, 0, 0, 0, 0}, ""},
      {"twelve on several lines, then Ctrl-Z",
       bytes(std::string("120.5\t80\r\n-20 1.5e2\r\n300 0 45\n610\t1200 95.25\r\n20 330\r\n\x1A" "9999 junk")),
       "",
       {120.5, 80, -20, 150, 300, 0, 45, 610, 1200, 95.25, 20, 330},
       ""},
      {"more than twelve, then a word", bytes("1 2 3 4 5 6 7 8 9 10 11 12 1000 junk"), "",
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}, ""},
      {"a UTF-8 byte-order mark", bytes("\xEF\xBB\xBF" "300 200\r\n"), "", {300, 200, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       ""},
      {"a number of 120 digits", bytes("5" + std::string(119, '0') + "e-117 7"), "",
       {500, 7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, ""},
      {"a word ends the numbers", bytes("40 -10 forty 30"), "", {40, -10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       "mlogbar: mlogbar.dat line 1: \"forty\" is not a number; 2 months read (Jan to Feb), the rest show 0\n"},
      {"a number run into letters", bytes("7 12abc 9"), "", {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       "mlogbar: mlogbar.dat line 1: \"12abc\" is not a number; 1 month read (Jan), the rest show 0\n"},
      {"comma-separated figures", bytes("100,200,300\r\n"), "", none,
       "mlogbar: mlogbar.dat line 1: \"100,200,300\" is not a number; no months read, all show 0\n"},
      {"thousands separators", bytes("80\r\n1,250.00\r\n"), "", {80, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       "mlogbar: mlogbar.dat line 2: \"1,250.00\" is not a number; 1 month read (Jan), the rest show 0\n"},
      {"a currency sign, and an escape shown harmless", bytes("$100\x1b[2J"), "", none,
       "mlogbar: mlogbar.dat line 1: \"$100\\x1B[2J\" is not a number; no months read, all show 0\n"},
      {"a read error", [&] { fs::create_symlink("/proc/self/mem", data); }, "", none,
       "mlogbar: mlogbar.dat: read error (Input/output error); no months read, all show 0\n"},
      {"a link to a device without end", [&] { makeDeviceLink(data, "/dev/zero"); }, "Error in opening file\r\n",
       none, cannot_open + "not a regular file but a character device\n"},
      {"a FIFO without a writer", [&] { makeFifo(data); }, "Error in opening file\r\n", none,
       cannot_open + "not a regular file but a FIFO\n"},
      {"a socket", [&] { makeSocket(data); }, "Error in opening file\r\n", none,
       cannot_open + "not a regular file but a socket\n"},
      {"numbers, then more bytes than are read", bytes("15 25 35 " + std::string(2 << 20, '\0') + " 45"), "",
       {15, 25, 35, 0, 0, 0, 0, 0, 0, 0, 0, 0},
       "mlogbar: mlogbar.dat: not read past its first 1048576 bytes; 3 months read (Jan to Mar), the rest show 0\n"},
  };
  for (const Case& c : cases) {
    fs::remove_all(data);
    fs::remove(png());
    c.make();
    const ProgramRun r = run();
    EXPECT_EQ(r.exitCode, 0) << c.what;
    EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_EQ(r.err, c.err) << c.what;
    const auto pic = readPng(png().string());
    ASSERT_TRUE(pic) << c.what;
    EXPECT_EQ(pic->width, 640);
    EXPECT_EQ(pic->height, 480);
    expectChartOf(*pic, c.values, c.what);
    EXPECT_EQ(findText(*pic, "MOTORLOG V3.1", 16, yellow).size(), 1U) << c.what;
  }
}

// Each adapter ends the mode search where its card does. There is no data
// file, so an adapter whose path opens it says so on standard output, and
// one that ends before the file says nothing.
TEST_F(MlogbarTest, EveryAdapterTakesItsOwnPathThroughTheModeSearch) {
  struct Case {
    const char* adapter;
    int width, height;  // 0: no chart
    std::size_t most_colours;
    bool opens_file;
    const char* err;
  };
  const char* const no_file = "mlogbar: Error in opening file mlogbar.dat: No such file or directory\n";
  const Case cases[] = {
      {"vga", 640, 480, 16, true, no_file},
      {"mcga", 640, 480, 2, true, no_file},
      {"ega", 640, 350, 16, true, no_file},
      {"ega-color", 640, 200, 16, true, no_file},
      {"ega-mono", 640, 350, 2, true, no_file},
      {"cga", 640, 200, 2, true, no_file},
      {"hercules", 720, 348, 2, true, no_file},
      {"mda", 0, 0, 0, false, ""},
      {"none", 0, 0, 0, false, "mlogbar: the display shows none of the video modes\n"},
      {"vgaa", 640, 480, 16, true,
       "mlogbar: MLOG_ADAPTER=vgaa is not known (vga, mcga, ega, ega-color, ega-mono, cga, hercules, mda, none); "
       "using vga\n"
       "mlogbar: Error in opening file mlogbar.dat: No such file or directory\n"},
  };
  fs::remove(folder_ / "mlogbar.dat");
  for (const Case& c : cases) {
    fs::remove(png());
    const ProgramRun r = run(c.adapter);
    EXPECT_EQ(r.exitCode, 0) << c.adapter;
    EXPECT_EQ(r.out, c.opens_file ? "Error in opening file\r\n" : "") << c.adapter;
    EXPECT_EQ(r.err, c.err) << c.adapter;
    const auto pic = readPng(png().string());
    if (c.width == 0) {
      EXPECT_FALSE(pic) << c.adapter << ": nothing is shown";
      continue;
    }
    ASSERT_TRUE(pic) << c.adapter;
    EXPECT_EQ(pic->width, c.width) << c.adapter;
    EXPECT_EQ(pic->height, c.height) << c.adapter;
    EXPECT_LE(pic->colourCount(), c.most_colours) << c.adapter;
    EXPECT_GE(pic->colourCount(), 2U) << c.adapter;
  }
}

TEST_F(MlogbarTest, AChartTheLibraryCannotDrawEndsWithTheMessageAndNoKeyWait) {
  for (const char* data : {"1e39", "5 6 -1e39 7"}) {  // too large for single precision
    fs::remove(png());
    writeData(data);
    const ProgramRun r = run();
    EXPECT_EQ(r.exitCode, 0) << data;
    EXPECT_EQ(r.out, "Error:  can't draw chart") << data;
    EXPECT_FALSE(fs::exists(png())) << data << ": the chart is never shown";
  }
}

// Where the display the chart needs cannot be had, the program ends with
// status 1 and says why; a script can tell.
TEST_F(MlogbarTest, WithoutADisplayItEndsWithStatus1AndSaysWhy) {
  writeData("100 200 300");
  struct Case {
    std::optional<std::string> display;
    const char* says;
  };
  const Case cases[] = {
      {unset, "mlogbar: no display server and no terminal on standard output; set MLOG_DISPLAY to"},
      {"paper", "mlogbar: MLOG_DISPLAY=paper is not a display; set MLOG_DISPLAY to"},
      {"png:", "mlogbar: MLOG_DISPLAY=png: is not a display"},
      {"png:/nonexistent-folder/chart.png", "mlogbar: /nonexistent-folder/chart.png: No such file or directory\n"},
      // A full disk: the reason in mlogbar's own line, none of libpng's.
      {"png:/dev/full", "mlogbar: /dev/full: No space left on device\n"},
  };
  for (const Case& c : cases) {
    const ProgramRun r =
        runWith({{"MLOG_DISPLAY", c.display}, {"DISPLAY", unset}, {"WAYLAND_DISPLAY", unset}, {"MLOG_ADAPTER", unset}});
    EXPECT_EQ(r.exitCode, 1) << c.display.value_or("(unset)");
    EXPECT_EQ(r.out, "") << c.display.value_or("(unset)");
    EXPECT_EQ(r.err.find(c.says), 0U) << c.display.value_or("(unset)") << ": " << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << c.display.value_or("(unset)") << ": one line";
  }
}

}  // namespace

namespace {

// Nothing to wait for a key on: the chart is drawn where the cursor stands
// and stays, instead of on an alternate screen that would vanish at once.
TEST_F(MlogbarTest, TheTerminalWithoutAKeyToWaitForKeepsTheChartOnItsScreen) {
  writeData("100 200 300");
  const ProgramRun r = runWith({{"MLOG_DISPLAY", "terminal"}, {"TERM", "xterm-256color"}});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out.find("\x1b[?1049h"), std::string::npos);
  EXPECT_GT(r.out.size(), 2000U);
  EXPECT_NE(r.out.find("\xE2\x96"), std::string::npos) << "Unicode block symbols";
}

}  // namespace
