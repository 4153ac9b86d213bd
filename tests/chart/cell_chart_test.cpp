// The chart in character cells, read back as a reader sees it: the texts in
// their places, tick values on the rows of their tick marks, and columns
// whose ends fall where the ticks say their values lie, to the eighth of a
// row, at every terminal size.
#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "cell_chart.h"
#include "cell_chart_reading.h"
#include "chart_library.h"
#include "graphics_fixture.h"
#include "mlogbar_request.h"

using namespace graphics;
using namespace chart;
using namespace mlogtest;

namespace {

const std::vector<float> sample{120.5f, 80, -20, 150, 300, 0, 45, 610, 1200, 95.25f, 20, 330};

class CellChartTest : public GraphicsTest {
 protected:
  ChartLibrary charts_;
  // mlogbar's request in `mode`, drawn on a screen of cells of that size.
  CellChartReading draw(short mode, int columns, int rows, const std::vector<float>& values,
                        CellCharacters characters = CellCharacters::unicode) {
    EXPECT_NE(_setvideomode(mode), 0);
    EXPECT_EQ(_pg_initchart(), 0);
    chartenv env{};
    makeMlogbarRequest(env);
    cells_ = CellScreen(columns, rows, characters);
    cells_.rgb = screen().rgb;
    cells_.clear(0);
    drawCellColumnChart(cells_, screen(), buildChartPalette(screen()), env, months, values.data(), 12);
    series_ = screen().colours == 16 ? 3 : 1;  // cyan, or the one colour of two
    return readCellChart(
        {columns, rows,
         [this](int c, int r) {
           const Cell& cell = cells_.at(c, r);
           // As a terminal shows it: reverse video swaps the colours.
           return cell.reverse ? CellView{cell.ch, cell.bg, cell.fg} : CellView{cell.ch, cell.fg, cell.bg};
         }},
        series_);
  }

  CellScreen cells_;
  int series_ = 3;
};

// Every text in characters where it belongs: the title right-aligned at the
// top, each month label centred under its column, the axis titles.
void expectTexts(const CellChartReading& r, int columns, const std::vector<float>& values,
                  const std::string& what) {
  const auto title = r.find(U"MOTORLOG V3.1");
  ASSERT_EQ(title.size(), 1U) << what;
  EXPECT_EQ(title[0].first + 13, columns - 1) << what << ": right-aligned, a cell from the edge";
  EXPECT_LE(title[0].second, 2) << what;
  std::size_t c = 0;
  int labels_row = 0;
  for (int m = 0; m < 12; ++m) {
    const auto label = r.find(u32(months[m]));
    ASSERT_EQ(label.size(), 1U) << what << ": " << months[m];
    labels_row = std::max(labels_row, label[0].second);
    if (values[static_cast<std::size_t>(m)] == 0) continue;
    ASSERT_LT(c, r.columns.size()) << what;
    EXPECT_NEAR(r.columns[c++].centre(), label[0].first + 1, 1) << what << ": " << months[m];
  }
  EXPECT_EQ(c, r.columns.size()) << what << ": one column a month that is not 0";
  const auto x_title = r.find(U"Months");
  ASSERT_EQ(x_title.size(), 1U) << what;
  EXPECT_GT(x_title[0].second, labels_row) << what;
  // Downward, left of the tick values.
  bool vertical = false;
  for (int row = 0; row + 7 <= static_cast<int>(r.text.size()); ++row)
    for (int col = 0; col < r.axis_column && !vertical; ++col) {
      std::u32string down;
      for (int i = 0; i < 7; ++i) down += r.text[static_cast<std::size_t>(row + i)][static_cast<std::size_t>(col)];
      vertical = down == U"Dollars";
    }
  EXPECT_TRUE(vertical) << what;
}

// The tick values step evenly by 1, 2 or 5 times a power of ten over the
// rows, from at most the smallest value to the first tick at or above the
// largest; each column reaches the line of its value, to an eighth.
void expectValues(const CellChartReading& r, const std::vector<float>& values, const std::string& what) {
  ASSERT_GE(r.ticks.size(), 3U) << what;
  const double step = r.ticks[0].value - r.ticks[1].value;
  const int rows = r.ticks[1].row - r.ticks[0].row;
  EXPECT_GE(rows, 2) << what << ": a blank row between tick values";
  const double magnitude = std::pow(10.0, std::floor(std::log10(step)));
  const double mantissa = step / magnitude;
  EXPECT_TRUE(std::fabs(mantissa - 1) < 1e-9 || std::fabs(mantissa - 2) < 1e-9 || std::fabs(mantissa - 5) < 1e-9)
      << what << ": step " << step;
  for (std::size_t i = 1; i < r.ticks.size(); ++i) {
    EXPECT_NEAR(r.ticks[i - 1].value - r.ticks[i].value, step, step * 1e-9) << what;
    EXPECT_EQ(r.ticks[i].row - r.ticks[i - 1].row, rows) << what;
  }
  const float largest = *std::max_element(values.begin(), values.end());
  const float smallest = std::min(0.0f, *std::min_element(values.begin(), values.end()));
  // At or above it, as far as single precision tells (0.6 is 0.60000002).
  EXPECT_GE(r.ticks.front().value, largest * (1 - 1e-7)) << what;
  EXPECT_LT(r.ticks.front().value - step, largest) << what << ": no interval more than needed";
  EXPECT_LE(r.ticks.back().value, smallest) << what;

  // Each column grows from the value 0, the middle of the zero line's row,
  // to its own value, to the eighth; one that ends within half a row of 0
  // fills that half of the row.
  const double zero = r.eighthsOf(0);
  std::size_t c = 0;
  for (float v : values) {
    if (v == 0) continue;
    ASSERT_LT(c, r.columns.size()) << what;
    const CellColumn& col = r.columns[c++];
    const double end = r.eighthsOf(v);
    if (v > 0) {
      EXPECT_EQ(col.bottom, zero) << what << ": " << v;
      EXPECT_NEAR(col.top, std::min(end, zero - 4), 0.5) << what << ": " << v;
    } else {
      EXPECT_EQ(col.top, zero) << what << ": " << v;
      EXPECT_NEAR(col.bottom, std::max(end, zero + 4), 0.5) << what << ": " << v;
    }
  }
}

TEST_F(CellChartTest, EveryTextInItsPlaceAtEveryTerminalSize) {
  struct Size {
    int columns, rows;
  };
  for (const Size s : {Size{80, 25}, Size{80, 24}, Size{132, 43}, Size{200, 60}, Size{60, 20}, Size{40, 16}}) {
    const std::string what = std::to_string(s.columns) + "x" + std::to_string(s.rows);
    const CellChartReading r = draw(18, s.columns, s.rows, sample);
    expectTexts(r, s.columns, sample, what);
    expectValues(r, sample, what);
  }
}

TEST_F(CellChartTest, ColumnsEndWhereTheTicksSayTheirValuesLie) {
  const std::vector<std::vector<float>> data{
      sample,
      {1200, 600, 300, 150, 75, 1, 2, 1199, 601, 20, 10, 5},  // the largest on a tick: a half cell under its mark
      {-500, -250, -100, -1, 50, 1, 0, 0, 0, 0, 0, 0},
      {0.6f, 0.3f, 0.1f, 0.59f, 0, 0, 0, 0, 0, 0, 0, 0.01f},
      {3e38f, 1e38f, 1, 2e37f, 0, 0, 0, 0, 0, 0, 0, -1e38f},
  };
  for (const auto& values : data) {
    const CellChartReading r = draw(18, 80, 25, values);
    expectValues(r, values, "values from " + std::to_string(values[0]));
    expectTexts(r, 80, values, "values from " + std::to_string(values[0]));
  }
  // 1200 ends on its tick: the column's top cell is half full, on the row of "1,200".
  const CellChartReading r = draw(18, 80, 25, data[1]);
  ASSERT_FALSE(r.ticks.empty());
  EXPECT_EQ(r.ticks.front().value, 1200);
  EXPECT_EQ(r.columns.front().top, r.ticks.front().row * 8 + 4);
}

// Blank rows are kept only where they cost the plot nothing: at 80x25 the
// plot starts right under the title, its ticks three rows apart, where a
// blank row at the top, under the title and at the bottom would leave them
// two rows apart.
TEST_F(CellChartTest, BlankRowsNeverTakeRoomFromThePlot) {
  const CellChartReading r = draw(18, 80, 25, {100, 250, -40, 600, 0, 75, 320, 410, 90, 30, 500, 220});
  const auto title = r.find(U"MOTORLOG V3.1");
  ASSERT_EQ(title.size(), 1U);
  ASSERT_GE(r.ticks.size(), 2U);
  EXPECT_EQ(r.ticks.front().row, title[0].second + 1);
  EXPECT_EQ(r.ticks[1].row - r.ticks[0].row, 3);
}

// Two colours: the columns are drawn in a pattern that reads as columns,
// and every text is there as in colour.
TEST_F(CellChartTest, TwoColourModesGetPatternedColumns) {
  for (const CellCharacters characters : {CellCharacters::unicode, CellCharacters::console, CellCharacters::ascii}) {
    const CellChartReading r = draw(6, 80, 25, sample, characters);
    expectTexts(r, 80, sample, "two colours");
    std::size_t patterned = 0;
    for (const std::u32string& line : r.text)
      patterned += static_cast<std::size_t>(std::count_if(line.begin(), line.end(), [](char32_t c) {
        return c == U'\u2572' || c == U'\\';
      }));
    EXPECT_GT(patterned, 30U) << "the columns' cells are hatched";
    if (characters == CellCharacters::unicode) expectValues(r, sample, "two colours");
  }
}

// What the terminal cannot show is not used: the Linux console's fonts have
// no eighth blocks, a terminal outside UTF-8 only ASCII.
TEST_F(CellChartTest, OnlyCharactersTheTerminalHas) {
  for (const CellCharacters characters : {CellCharacters::console, CellCharacters::ascii}) {
    const CellChartReading r = draw(18, 80, 25, sample, characters);
    expectTexts(r, 80, sample, characters == CellCharacters::ascii ? "ascii" : "console");
    EXPECT_GE(r.ticks.size(), 3U);
    for (const std::u32string& line : r.text)
      for (char32_t c : line) {
        if (characters == CellCharacters::ascii) {
          ASSERT_LT(c, 0x80U);
        }
        ASSERT_FALSE(c >= U'\u2580' && c <= U'\u2590' && c != U'\u2588') << static_cast<unsigned>(c);
      }
  }
}

}  // namespace

namespace {

// A terminal too small for a plot gets one line that says so, as far as it
// fits, in place of a chart cut down to its title; nothing is drawn outside
// it.
TEST_F(CellChartTest, TinyTerminalsGetWhatFits) {
  struct Size {
    int columns, rows;
    bool plot;
  };
  const std::u32string reason = u32(too_small_for_chart);
  for (const Size s : {Size{1, 1, false}, Size{5, 2, false}, Size{16, 4, false}, Size{20, 8, false},
                       Size{30, 8, true}, Size{40, 10, true}}) {
    const std::string what = std::to_string(s.columns) + "x" + std::to_string(s.rows);
    const CellChartReading r = draw(18, s.columns, s.rows, sample);
    EXPECT_EQ(!r.columns.empty(), s.plot) << what;
    if (s.plot) {
      EXPECT_EQ(r.find(U"MOTORLOG V3.1").size(), 1U) << what;
      continue;
    }
    EXPECT_EQ(r.text[0].substr(0, reason.size()), reason.substr(0, static_cast<std::size_t>(s.columns))) << what;
    EXPECT_TRUE(r.find(U"MOTORLOG").empty()) << what << ": no title alone";
  }
}

}  // namespace
