// The real mlogbar, run in a folder of its own with the chart sent to a PNG
// file, read back from the picture.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "chart_picture.h"
#include "run_program.h"
#include "temp_folder.h"

using namespace mlogtest;
namespace fs = std::filesystem;

namespace {

const char* const months[12] = {"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                "Jly", "Aug", "Sep", "Oct", "Nov", "Dec"};

// The real mlogbar in a folder of its own, standard input at its end, both
// output streams collected. While it runs, `meanwhile` is called about
// every 10 ms.
class MlogbarTest : public ::testing::Test {
 protected:
  void write_data(const std::string& bytes) const {
    std::ofstream(folder_ / "mlogbar.dat", std::ios::binary) << bytes;
  }
  ProgramRun run_with(const Environment& env, const std::function<void()>& meanwhile = {}) const {
    return Program(MLOGBAR_PATH, {}, {.folder = folder_, .env = env}).finish(std::chrono::seconds(30), meanwhile);
  }
  ProgramRun run(const char* adapter = "vga", const std::function<void()>& meanwhile = {}) const {
    return run_with({{"MLOG_ADAPTER", adapter}, {"MLOG_DISPLAY", "png:" + png().string()}}, meanwhile);
  }
  fs::path png() const { return folder_ / "chart.png"; }

  TempFolder folder_{"mlogbar_test"};
};

// The signed column height of each month in a 640x480 chart, in pixels.
std::vector<int> month_heights(const Picture& pic) {
  std::vector<int> heights(12, 0);
  const auto columns = find_columns(pic, cyan, bright_cyan);
  // Positive columns end right above the zero line, negative ones reach below it.
  int zero = pic.height;
  for (const Column& c : columns) zero = std::min(zero, c.bottom + 1);
  for (int m = 0; m < 12; ++m) {
    const auto label = find_text(pic, months[m], 16, white);
    EXPECT_EQ(label.size(), 1U) << months[m];
    if (label.empty()) continue;
    for (const Column& c : columns)
      if (std::abs(c.centre() - (label[0].x + 12)) <= 2)
        heights[static_cast<std::size_t>(m)] = c.top < zero ? c.height() : -c.height();
  }
  return heights;
}

void expect_chart_of(const Picture& pic, const std::vector<double>& values, const std::string& what) {
  const std::vector<int> heights = month_heights(pic);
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

TEST_F(MlogbarTest, DataFilesAsDosWritesThem) {
  struct Case {
    const char* what;
    std::optional<std::string> file;  // nullopt: no file
    std::string out;
    std::vector<double> values;
  };
  const std::vector<double> none(12, 0);
  const Case cases[] = {
      {"no file", std::nullopt, "Error in opening file\r\n", none},
      {"empty file", "", "", none},
      {"white space only", " \r\n\t\n  ", "", none},
      {"five numbers", "10 20 30 40 50\r\n", "", {10, 20, 30, 40, 50, 0, 0, 0, 0, 0, 0, 0}},
      {"twelve on several lines, then Ctrl-Z",
       std::string("120.5\t80\r\n-20 1.5e2\r\n300 0 45\n610\t1200 95.25\r\n20 330\r\n\x1A" "9999 junk"),
       "",
       {120.5, 80, -20, 150, 300, 0, 45, 610, 1200, 95.25, 20, 330}},
      {"more than twelve", "1 2 3 4 5 6 7 8 9 10 11 12 1000 2000", "", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      {"a word ends the numbers", "40 -10 forty 30", "", {40, -10, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"a number run into letters", "7 12abc 9", "", {7, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
  };
  for (const Case& c : cases) {
    fs::remove(folder_ / "mlogbar.dat");
    fs::remove(png());
    if (c.file) write_data(*c.file);
    const ProgramRun r = run();
    EXPECT_EQ(r.exitCode, 0) << c.what;
    EXPECT_EQ(r.out, c.out) << c.what;
    EXPECT_EQ(r.err, "") << c.what;
    const auto pic = read_png(png().string());
    ASSERT_TRUE(pic) << c.what;
    EXPECT_EQ(pic->width, 640);
    EXPECT_EQ(pic->height, 480);
    expect_chart_of(*pic, c.values, c.what);
    EXPECT_EQ(find_text(*pic, "MOTORLOG V3.1", 16, yellow).size(), 1U) << c.what;
  }
}

// Each adapter ends the mode search where its card does. The data file is a
// FIFO: opening it for reading shows up as a reader on the other end.
TEST_F(MlogbarTest, EveryAdapterTakesItsOwnPathThroughTheModeSearch) {
  struct Case {
    const char* adapter;
    int width, height;  // 0: no chart
    std::size_t most_colours;
    bool opens_file;
    const char* err;
  };
  const Case cases[] = {
      {"vga", 640, 480, 16, true, ""},
      {"mcga", 640, 480, 2, true, ""},
      {"ega", 640, 350, 16, true, ""},
      {"ega-color", 640, 200, 16, true, ""},
      {"ega-mono", 640, 350, 2, true, ""},
      {"cga", 640, 200, 2, true, ""},
      {"hercules", 720, 348, 2, true, ""},
      {"mda", 0, 0, 0, false, ""},
      {"none", 0, 0, 0, false, "mlogbar: the display shows none of the video modes\n"},
  };
  const fs::path fifo = folder_ / "mlogbar.dat";
  ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
  for (const Case& c : cases) {
    fs::remove(png());
    bool opened = false;
    const ProgramRun r = run(c.adapter, [&] {
      if (opened) return;
      const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
      if (fd < 0) return;  // no reader yet
      opened = true;
      static constexpr char data[] = "100 200 300";
      EXPECT_EQ(::write(fd, data, sizeof data - 1), static_cast<ssize_t>(sizeof data - 1));
      ::close(fd);
    });
    EXPECT_EQ(r.exitCode, 0) << c.adapter;
    EXPECT_EQ(r.out, "") << c.adapter;
    EXPECT_EQ(r.err, c.err) << c.adapter;
    EXPECT_EQ(opened, c.opens_file) << c.adapter;
    const auto pic = read_png(png().string());
    if (c.width == 0) {
      EXPECT_FALSE(pic) << c.adapter << ": nothing is shown";
      continue;
    }
    ASSERT_TRUE(pic) << c.adapter;
    EXPECT_EQ(pic->width, c.width) << c.adapter;
    EXPECT_EQ(pic->height, c.height) << c.adapter;
    EXPECT_LE(pic->colour_count(), c.most_colours) << c.adapter;
    EXPECT_GE(pic->colour_count(), 2U) << c.adapter;
  }
}

TEST_F(MlogbarTest, AChartTheLibraryCannotDrawEndsWithTheMessageAndNoKeyWait) {
  for (const char* data : {"1e39", "5 6 -1e39 7"}) {  // too large for single precision
    fs::remove(png());
    write_data(data);
    const ProgramRun r = run();
    EXPECT_EQ(r.exitCode, 0) << data;
    EXPECT_EQ(r.out, "Error:  can't draw chart") << data;
    EXPECT_FALSE(fs::exists(png())) << data << ": the chart is never shown";
  }
}

TEST_F(MlogbarTest, WithoutAnyDisplayItSaysHowToChooseOne) {
  struct Case {
    std::optional<std::string> display;
    const char* says;
  };
  for (const Case& c : {Case{unset, "no display server and no terminal"}, Case{"paper", "MLOG_DISPLAY=paper"}}) {
    const ProgramRun r =
        run_with({{"MLOG_DISPLAY", c.display}, {"DISPLAY", unset}, {"WAYLAND_DISPLAY", unset}, {"MLOG_ADAPTER", unset}});
    EXPECT_EQ(r.exitCode, 0);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("png:FILE.png"), std::string::npos) << r.err;
  }
}

}  // namespace

namespace {

// Nothing to wait for a key on: the chart is drawn where the cursor stands
// and stays, instead of on an alternate screen that would vanish at once.
TEST_F(MlogbarTest, TheTerminalWithoutAKeyToWaitForKeepsTheChartOnItsScreen) {
  write_data("100 200 300");
  const ProgramRun r = run_with({{"MLOG_DISPLAY", "terminal"}, {"TERM", "xterm-256color"}});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out.find("\x1b[?1049h"), std::string::npos);
  EXPECT_GT(r.out.size(), 2000U);
  EXPECT_NE(r.out.find("\xE2\x96"), std::string::npos) << "Unicode block symbols";
}

}  // namespace
