/*
 * Draws column charts through the chart library in several video modes and checks them by reading
 * the pixels back. The fixture's draw() sets the adapter and mode, initialises charting, fills
 * env_ and draws; shot() then turns the screen into a picture in which columns and texts are
 * searched for. Tests also read env_.datawindow after drawing to learn where the plot lies.
 * Charting must be initialised again after a mode change, or the chart call is refused.
 */
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <vector>

#include "chart_library.h"
#include "chart_picture.h"
#include "graphics_fixture.h"
#include "mlogbar_request.h"

using namespace graphics;
using namespace chart;
using namespace mlogtest;

namespace {

// Holds one zero (June), one negative value (March) and a clear maximum, September's 1200, which
// the height test uses as its scale.
const std::vector<float> sample{120.5f, 80, -20, 150, 300, 0, 45, 610, 1200, 95.25f, 20, 330};

struct ModeCase {
  const char* adapter;
  short mode;
  // Glyph height in pixels in this mode; text searches and the layout checks depend on it.
  int font_height;
};
// Tests that look for fixed colours such as cyan and yellow use this list; all_modes is for checks
// that go by foreground() instead.
const ModeCase colour_modes[] = {{"vga", 18, 16}, {"vga", 16, 14}, {"vga", 14, 8}, {"vga", 13, 8}};
const ModeCase all_modes[] = {{"vga", 18, 16}, {"vga", 17, 16}, {"vga", 16, 14},     {"vga", 15, 14},
                              {"vga", 14, 8},  {"vga", 13, 8},  {"hercules", 8, 14}, {"vga", 6, 8}};

class ColumnChartTest : public GraphicsTest {
 protected:
  ChartLibrary charts_;
  // The request mlogbar makes, in the given mode.
  short draw(const ModeCase& m, const std::vector<float>& values, const char* subtitle = "") {
    useAdapter(m.adapter);
    EXPECT_NE(_setvideomode(m.mode), 0);
    // Has to follow the mode change: a chart drawn without it in the mode in force returns
    // chart_error_not_ready.
    _pg_initchart();
    makeMlogbarRequest(env_, subtitle);
    return _pg_chart(&env_, months, values.data(), static_cast<short>(values.size()));
  }
  Picture shot() const { return pictureOf(screen()); }
  // Text is white on 16-colour screens; on others it is looked for in palette entry 1.
  std::uint32_t foreground() const { return screen().colours == 16 ? white : screen().rgb[1]; }

  // Kept between calls so that tests can read the layout after drawing, or change a setting and
  // chart again. Each draw() fills in the request anew.
  chartenv env_{};
};

// Heights follow the values: up from the zero line for positive values,
// down for negative ones, none for zero; every column under its label.
TEST_F(ColumnChartTest, ColumnsFollowTheValuesUnderTheirLabels) {
  for (const ModeCase& m : colour_modes) {
    ASSERT_EQ(draw(m, sample), 0) << m.mode;
    const Picture pic = shot();
    const auto columns = findColumns(pic, cyan, bright_cyan);
    ASSERT_EQ(columns.size(), 11U) << m.mode;  // June is 0
    // With June left out, index 7 is September: January to May take 0 to 4, July 5, August 6.
    const Column& sep = columns[7];
    // September sets the scale for the others. If its column were 300 pixels high, a dollar would
    // be 0.25 pixels and April's 150 would need 37.5, give or take 1.5 for rounding.
    const double pixels_per_dollar = sep.height() / 1200.0;
    std::size_t c = 0;
    for (int month = 0; month < 12; ++month) {
      const auto label = findText(pic, months[month], m.font_height, white);
      ASSERT_EQ(label.size(), 1U) << m.mode << " " << months[month];
      if (sample[month] == 0) continue;
      // c moves on only for months with a value, which keeps the columns found in step with their
      // months after June.
      const Column& col = columns[c++];
      // A label is three glyphs of 8 pixels, 24 in all, so its middle lies 12 to the right of its
      // left edge.
      EXPECT_NEAR(col.centre(), label[0].x + 12, 2) << m.mode << " " << months[month];
      EXPECT_NEAR(col.height(), std::fabs(sample[month]) * pixels_per_dollar, 1.5)
          << m.mode << " " << months[month];
      if (sample[month] > 0)
        EXPECT_EQ(col.bottom, sep.bottom) << m.mode << " " << months[month];
      else
        EXPECT_EQ(col.top, sep.bottom + 2) << m.mode << " negative goes down from the zero line";
    }
    // Each entry of months was found above, so this pins that July's label is not spelled this
    // way.
    EXPECT_TRUE(findText(pic, "Jul", m.font_height, white).empty());
  }
}

TEST_F(ColumnChartTest, TitlesAndAxisTitlesWhereTheyBelong) {
  for (const ModeCase& m : colour_modes) {
    ASSERT_EQ(draw(m, sample), 0);
    const Picture pic = shot();
    const auto title = findText(pic, "MOTORLOG V3.1", m.font_height, yellow);
    ASSERT_EQ(title.size(), 1U) << m.mode;
    // Thirteen characters of 8 pixels make the title 104 wide; its right end may be at most 16
    // pixels from the picture's edge.
    const int title_right = title[0].x + 13 * 8;
    EXPECT_GE(title_right, pic.width - 16) << m.mode << ": right-aligned";
    EXPECT_LT(title[0].y + m.font_height, env_.datawindow.y1);

    const auto x_title = findText(pic, "Months", m.font_height, white);
    ASSERT_EQ(x_title.size(), 1U) << m.mode;
    const auto jan = findText(pic, "Jan", m.font_height, white);
    ASSERT_FALSE(jan.empty());
    EXPECT_GT(x_title[0].y, jan[0].y) << m.mode << ": under the labels";

    const auto y_title = findText(pic, "Dollars", m.font_height, white, TextDirection::upward);
    ASSERT_EQ(y_title.size(), 1U) << m.mode << ": vertical";
    // Turned text is as wide as the font is high, so x plus the font height is its right edge,
    // which must stay left of the plot.
    EXPECT_LT(y_title[0].x + m.font_height, env_.datawindow.x1);

    // One series: no legend anywhere right of the data.
    for (int y = env_.datawindow.y1; y < pic.height; ++y)
      for (int x = env_.datawindow.x2 + 2; x < pic.width; ++x)
        ASSERT_EQ(pic.at(x, y), 0U) << m.mode << " at " << x << "," << y;
  }
}

TEST_F(ColumnChartTest, AnEmptySubtitleTakesNoLine) {
  const ModeCase m = colour_modes[0];
  ASSERT_EQ(draw(m, sample, "Subtitle"), 0);
  // Copied now because the next draw() overwrites env_.
  const int top_with = env_.datawindow.y1;
  EXPECT_EQ(findText(shot(), "Subtitle", m.font_height, yellow).size(), 1U);
  ASSERT_EQ(draw(m, sample, ""), 0);
  // Without the subtitle the plot must start at least one text line higher, so an empty string may
  // not reserve a blank line.
  EXPECT_LE(env_.datawindow.y1, top_with - m.font_height);
}

// In every mode the tick labels of the value axis stand apart: the rows
// holding label pixels form separate runs of at most a glyph's height.
TEST_F(ColumnChartTest, TickLabelsNeverOverlap) {
  // Ordinary values, no range at all, and a range near the limits of float with both signs give
  // very different tick labels.
  const std::vector<std::vector<float>> data{sample, std::vector<float>(12, 0),
                                             {3e38f, 1e38f, 0, 2e37f, 0, 0, 0, 0, 0, 0, 0, -1e38f}};
  for (const ModeCase& m : all_modes)
    for (const auto& values : data) {
      ASSERT_EQ(draw(m, values), 0) << m.mode;
      const Picture pic = shot();
      // Skips the vertical axis title: a margin of 8, the turned glyphs' height as width, and 8
      // more, so 32 in mode 18.
      const int strip_left = 8 + m.font_height + 8;
      // Stops short of the plot's left edge so that the axis does not count as label pixels.
      const int strip_right = env_.datawindow.x1 - 7;
      std::vector<int> run_heights;
      int run = 0;
      // Goes a glyph's height past the plot, because the lowest label is centred on its tick and a
      // run is recorded only once a row without text follows it.
      for (int y = 0; y <= env_.datawindow.y2 + m.font_height; ++y) {
        bool text = false;
        for (int x = strip_left; x <= strip_right && !text; ++x) text = pic.at(x, y) == foreground();
        if (text) ++run;
        // Stores the finished run and resets the counter in one step. Two labels that touched
        // would merge into one run higher than a glyph.
        if (!text && run > 0) run_heights.push_back(std::exchange(run, 0));
      }
      // Keeps the height check from passing on a strip in which no labels were found.
      EXPECT_GE(run_heights.size(), 3U) << m.mode;
      for (int h : run_heights) EXPECT_LE(h, m.font_height) << m.mode;
      EXPECT_LE(pic.colourCount(), static_cast<std::size_t>(screen().colours));
    }
}

TEST_F(ColumnChartTest, HugeValuesAreScaledNotOverflowed) {
  const ModeCase m = colour_modes[0];
  std::vector<float> values(12, 0);
  values[0] = std::numeric_limits<float>::max();
  values[1] = values[0] / 4;
  ASSERT_EQ(draw(m, values), 0);
  const Picture pic = shot();
  const auto columns = findColumns(pic, cyan, bright_cyan);
  ASSERT_EQ(columns.size(), 2U);
  EXPECT_NEAR(columns[1].height(), columns[0].height() / 4.0, 1.5);
  // The axis is labelled in units of 1E36, so the largest float, about 3.4E38, reads as roughly
  // 340.
  EXPECT_EQ(findText(pic, "x 1E36", m.font_height, white).size(), 1U);
}

TEST_F(ColumnChartTest, AllZeroDrawsAnEmptyChart) {
  const ModeCase m = colour_modes[0];
  // Equal values give no range to scale by, yet the request must be accepted.
  ASSERT_EQ(draw(m, std::vector<float>(12, 0)), 0);
  const Picture pic = shot();
  EXPECT_TRUE(findColumns(pic, cyan, bright_cyan).empty());
  // An axis of 0 to 10 in steps of 2.
  EXPECT_EQ(findText(pic, "8", m.font_height, white).size(), 1U);
  EXPECT_EQ(findText(pic, "10", m.font_height, white).size(), 1U);
  EXPECT_EQ(findText(pic, "Dec", m.font_height, white).size(), 1U);
}

TEST_F(ColumnChartTest, ABorderOnlyWhenAsked) {
  const ModeCase m = colour_modes[0];
  ASSERT_EQ(draw(m, sample), 0);
  EXPECT_EQ(shot().at(0, 0), 0U);
  env_.chartwindow.border = 1;
  // Charts directly, since draw() would fill in the request again and lose the border setting.
  ASSERT_EQ(_pg_chart(&env_, months, sample.data(), 12), 0);
  const Picture framed = shot();
  EXPECT_EQ(framed.at(0, 0), white);
  // Mode 18 is 640 by 480, so this is the corner opposite 0,0; both being white shows that the
  // frame spans the whole screen.
  EXPECT_EQ(framed.at(639, 479), white);
}

TEST_F(ColumnChartTest, UndrawableRequestsAreRefusedAndDrawNothing) {
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  struct Case {
    const char* what;
    std::vector<float> values;
    short count;
    short charttype;
    short expected;
  };
  // Twelve ones with a single value replaced. The cases put the bad one first, in the middle and
  // last, so a check that skips either end is noticed.
  auto with = [](std::size_t at, float v) {
    std::vector<float> values(12, 1);
    values[at] = v;
    return values;
  };
  const Case cases[] = {
      {"NaN", with(3, nan), 12, chart_type_column, chart_error_bad_value},
      {"infinity", with(11, inf), 12, chart_type_column, chart_error_bad_value},
      {"minus infinity", with(0, -inf), 12, chart_type_column, chart_error_bad_value},
      {"no categories", with(0, 1), 0, chart_type_column, chart_error_bad_count},
      {"negative count", with(0, 1), -5, chart_type_column, chart_error_bad_count},
      {"line chart", with(0, 1), 12, chart_type_line, chart_error_bad_type},
  };
  for (const Case& c : cases) {
    // Setting the mode for each case gives it a blank screen, so one colour in the picture means
    // that nothing was drawn.
    ASSERT_NE(_setvideomode(18), 0);
    ASSERT_EQ(_pg_initchart(), 0);
    ASSERT_EQ(_pg_defaultchart(&env_, c.charttype, chart_style_plain), 0);
    EXPECT_EQ(_pg_chart(&env_, months, c.values.data(), c.count), c.expected) << c.what;
    EXPECT_EQ(shot().colourCount(), 1U) << c.what << ": something was drawn";
  }
  // Too many categories for the values at hand is refused before any is read.
  ASSERT_EQ(_pg_defaultchart(&env_, chart_type_column, chart_style_plain), 0);
  // The chart type was reset just before because the last case left a line chart in env_, which
  // could be refused for its type instead of its count.
  EXPECT_EQ(_pg_chart(&env_, months, sample.data(), chart_max_categories + 1), chart_error_bad_count);
  // A chart before _pg_initchart in the mode in force.
  ASSERT_NE(_setvideomode(16), 0);
  EXPECT_EQ(_pg_chart(&env_, months, sample.data(), 12), chart_error_not_ready);
  ASSERT_NE(_setvideomode(default_mode), 0);
  // In the default mode the initialisation itself is refused, with the same code.
  EXPECT_EQ(_pg_initchart(), chart_error_not_ready);
}

}  // namespace
