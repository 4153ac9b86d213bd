#include "cell_chart.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "chart_titles.h"
#include "value_axis.h"

namespace chart {
namespace {

struct Box {
  int x1, y1, x2, y2;  // inclusive, in cells
};

struct CellLayout {
  Box chart{};
  int title_row = -1, subtitle_row = -1, note_row = -1;
  int top_tick_row = 0, axis_row = 0, rows_per_interval = 0;
  int labels_row = 0, x_title_row = -1, y_title_column = -1;
  int axis_column = 0, plot_right = 0;
  bool staggered = false;
  ValueScale scale;
  double slot = 0;  // columns per category
};

Box chartBox(const graphics::CellScreen& cells, const graphics::Framebuffer& fb, const windowtype& w) {
  if ((w.x1 == 0 && w.y1 == 0 && w.x2 == 0 && w.y2 == 0) || fb.width <= 0 || fb.height <= 0)
    return {0, 0, cells.columns() - 1, cells.rows() - 1};
  const auto across = [&](int x) { return std::clamp(x * cells.columns() / fb.width, 0, cells.columns() - 1); };
  const auto down = [&](int y) { return std::clamp(y * cells.rows() / fb.height, 0, cells.rows() - 1); };
  return {across(std::min(w.x1, w.x2)), down(std::min(w.y1, w.y2)), across(std::max(w.x1, w.x2)),
          down(std::max(w.y1, w.y2))};
}

// Rows from the top: titles, the scale note, the plot down to the axis row,
// the category labels, the x-axis title. Columns from the left: the y-axis
// title, the tick labels, the axis, the plot. A tick falls on whole rows, an
// equal number of them apart.
// How much blank the layout keeps where rows are not short: a row at the top
// and bottom and one under the titles, or only the first two, or none.
enum class Spacing { roomy, padded, tight };

CellLayout layOut(const graphics::CellScreen& cells, const graphics::Framebuffer& fb, const chartenv& env, double lo,
                  double hi, bool staggered, bool noted, Spacing spacing) {
  CellLayout l;
  l.chart = chartBox(cells, fb, env.chartwindow);
  l.staggered = staggered;
  const int frame = env.chartwindow.border != 0 ? 1 : 0;
  const int pad = spacing != Spacing::tight && l.chart.y2 - l.chart.y1 >= 19 ? 1 : 0;
  int top = l.chart.y1 + frame + pad;
  if (!textOf(env.maintitle).empty()) l.title_row = top++;
  if (!textOf(env.subtitle).empty()) l.subtitle_row = top++;
  if (top > l.chart.y1 + frame + pad && pad > 0 && spacing == Spacing::roomy) ++top;  // a blank row under the titles
  if (noted) l.note_row = top++;
  int bottom = l.chart.y2 - frame - pad;
  if (!textOf(env.xaxis.axistitle).empty()) l.x_title_row = bottom--;
  l.labels_row = bottom - (staggered ? 1 : 0);
  l.axis_row = l.labels_row - 1;
  const int length = l.axis_row - top;
  // About as many ticks as on a screen of pixels, never closer than every
  // other row, so that each tick value has a row to itself.
  l.scale = chooseValueScale(lo, hi, length, std::max(2, length / 8), 2);
  l.rows_per_interval = length / std::max(1, l.scale.intervals());
  l.top_tick_row = l.axis_row - l.rows_per_interval * l.scale.intervals();

  int left = l.chart.x1 + frame + 1;
  if (!textOf(env.yaxis.axistitle).empty()) {
    l.y_title_column = left;
    left += 2;
  }
  l.axis_column = left + widestTickLabel(l.scale) + 1;
  l.plot_right = l.chart.x2 - frame - 2;
  return l;
}

// The layout whose columns get the most rows: blank rows are kept only
// where they cost the plot nothing.
CellLayout bestLayOut(const graphics::CellScreen& cells, const graphics::Framebuffer& fb, const chartenv& env,
                      const ColumnData& data, bool staggered, bool noted) {
  CellLayout best;
  double best_rows = -1;
  for (const Spacing spacing : {Spacing::roomy, Spacing::padded, Spacing::tight}) {
    const CellLayout l = layOut(cells, fb, env, data.lo, data.hi, staggered, noted, spacing);
    const double rows = (std::max(data.hi, 0.0) - std::min(data.lo, 0.0)) / l.scale.step * l.rows_per_interval;
    if (rows > best_rows) {
      best = l;
      best_rows = rows;
    }
  }
  return best;
}

// Where a value's line lies, in eighths of a row from the top: a tick's row
// has its line through the middle of the row, as the box-drawing characters
// draw it.
double valueEighths(const CellLayout& l, double v) {
  return (l.top_tick_row + 0.5 + (l.scale.high - v) / l.scale.step * l.rows_per_interval) * graphics::eighths_per_row;
}

int rowOfTick(const CellLayout& l, int k) {
  return l.axis_row - k * l.rows_per_interval;
}

int zeroLineRow(const CellLayout& l) {
  return static_cast<int>(std::lround(valueEighths(l, 0) - graphics::eighths_per_row / 2)) / graphics::eighths_per_row;
}

void drawTitle(graphics::CellScreen& cells, const ChartPalette& palette, const titletype& t, int left, int right, int row) {
  const std::string_view text = textOf(t);
  if (row < 0 || text.empty()) return;
  cells.text(justifiedX(t, left, right, static_cast<int>(text.size())), row, text, palette[t.titlecolor].colour);
}

void drawValueAxis(graphics::CellScreen& cells, const ChartPalette& palette, const chartenv& env, const CellLayout& l) {
  const int colour = palette[env.yaxis.axiscolor].colour;
  cells.verticalLine(l.axis_column, l.top_tick_row, l.axis_row, colour);
  for (int k = 0; k <= l.scale.intervals(); ++k) {
    const int row = rowOfTick(l, k);
    if (env.yaxis.grid != 0 && k > 0)
      cells.dottedLine(l.axis_column + 1, l.plot_right, row, palette[palette_grid].colour);
    cells.line(l.axis_column, row, graphics::arm_left, colour);
    if (env.yaxis.labeled == 0) continue;
    const std::string label = formatTick(l.scale.tick(k), l.scale);
    cells.text(l.axis_column - 1 - static_cast<int>(label.size()), row, label, colour);
  }
  if (l.note_row >= 0) {
    const std::string note = scaleNote(l.scale);
    cells.text(l.axis_column - 1 - static_cast<int>(note.size()), l.note_row, note, colour);
  }
}

int columnWidth(const CellLayout& l) { return std::max(1, static_cast<int>(std::lround(l.slot * 0.6))); }

int columnStart(const CellLayout& l, int i) {
  return l.axis_column + 1 + static_cast<int>(std::lround(i * l.slot + (l.slot - columnWidth(l)) / 2));
}

// A column grows from the value 0, the middle of the zero line's row, to
// its value, to the eighth; a value that is not 0 gets at least one eighth.
void drawColumns(graphics::CellScreen& cells, const ChartPalette& palette, const CellLayout& l, const float* values,
                 int n) {
  const ChartPaletteEntry& series = palette[palette_first_series];
  const int zero = static_cast<int>(std::lround(valueEighths(l, 0)));
  const int highest = l.top_tick_row * graphics::eighths_per_row;
  const int lowest = (l.axis_row + 1) * graphics::eighths_per_row;
  for (int i = 0; i < n; ++i) {
    const double v = values[i];
    if (v == 0) continue;
    const int end = std::clamp(static_cast<int>(std::lround(valueEighths(l, v))), highest, lowest);
    const int top = v > 0 ? std::min(end, zero - 1) : zero;
    const int bottom = v > 0 ? zero : std::max(end, zero + 1);
    const int start = columnStart(l, i);
    cells.bar(start, start + columnWidth(l) - 1, top, bottom, series.colour, series.fill);
  }
}

void drawCategoryAxis(graphics::CellScreen& cells, const ChartPalette& palette, const chartenv& env, const CellLayout& l,
                        const char* const* categories, int n) {
  const int colour = palette[env.xaxis.axiscolor].colour;
  if (l.scale.low < 0) cells.horizontalLine(l.axis_column, l.plot_right, zeroLineRow(l), colour);
  cells.horizontalLine(l.axis_column, l.plot_right, l.axis_row, colour);
  const double room = l.staggered ? 2 * l.slot : l.slot;
  const auto fits = static_cast<std::size_t>(std::max(1.0, std::floor(room - 1)));
  for (int i = 0; i < n; ++i) {
    const int centre = columnStart(l, i) + columnWidth(l) / 2;
    cells.line(centre, l.axis_row, graphics::arm_down, colour);
    if (env.xaxis.labeled == 0) continue;
    std::string_view label = categories[i];
    label = label.substr(0, std::min(label.size(), fits));
    const int row = l.labels_row + (l.staggered && i % 2 == 1 ? 1 : 0);
    cells.text(centre - static_cast<int>(label.size()) / 2, row, label, colour);
  }
}

}  // namespace

void drawCellColumnChart(graphics::CellScreen& cells, const graphics::Framebuffer& fb, const ChartPalette& palette,
                            const chartenv& env, const char* const* categories, const float* values, int n) {
  const ColumnData data = scanColumns(categories, values, n);
  CellLayout l = bestLayOut(cells, fb, env, data, false, false);
  l.slot = static_cast<double>(l.plot_right - l.axis_column) / n;
  const bool staggered = env.xaxis.labeled != 0 && data.widest_label + 1 > l.slot;
  const bool noted = !scaleNote(l.scale).empty();
  if (staggered || noted) {
    l = bestLayOut(cells, fb, env, data, staggered, noted);
    l.slot = static_cast<double>(l.plot_right - l.axis_column) / n;
  }

  const Box& c = l.chart;
  cells.fill(c.x1, c.y1, c.x2, c.y2, palette[env.chartwindow.background].colour);
  if (env.chartwindow.border != 0) {
    const int colour = palette[env.chartwindow.bordercolor].colour;
    cells.horizontalLine(c.x1, c.x2, c.y1, colour);
    cells.horizontalLine(c.x1, c.x2, c.y2, colour);
    cells.verticalLine(c.x1, c.y1, c.y2, colour);
    cells.verticalLine(c.x2, c.y1, c.y2, colour);
  }
  // Too few cells for a plot: a line that says so, in place of a chart cut
  // down to its titles.
  if (l.rows_per_interval < 1 || l.slot < 1 || l.top_tick_row < c.y1) {
    cells.text(c.x1, c.y1, too_small_for_chart, palette[env.maintitle.titlecolor].colour);
    return;
  }
  drawTitle(cells, palette, env.maintitle, c.x1 + 1, c.x2 - 1, l.title_row);
  drawTitle(cells, palette, env.subtitle, c.x1 + 1, c.x2 - 1, l.subtitle_row);

  drawValueAxis(cells, palette, env, l);
  drawCategoryAxis(cells, palette, env, l, categories, n);
  // Last: a column stands on its half of the zero line's row, over the line.
  drawColumns(cells, palette, l, values, n);
  drawTitle(cells, palette, env.xaxis.axistitle, l.axis_column + 1, l.plot_right, l.x_title_row);
  const std::string_view y_title = textOf(env.yaxis.axistitle);
  if (l.y_title_column >= 0 && !y_title.empty()) {
    const int rows = l.axis_row - l.top_tick_row + 1;
    const int row = l.top_tick_row + std::max(0, (rows - static_cast<int>(y_title.size())) / 2);
    cells.text(l.y_title_column, row, y_title, palette[env.yaxis.axistitle.titlecolor].colour, true);
  }
}

}  // namespace chart
