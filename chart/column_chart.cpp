/*
 * Draws a column chart in two stages: first it works out where everything goes, then it paints.
 * drawColumnChart scans the data and lays the chart out plainly; if the labels are too wide for
 * their slots or the scale needs a note, it does so again with room for them. The drawing helpers
 * share the resulting Layout: valueRow turns values into rows and slot turns category numbers into
 * columns, so ticks, columns and labels line up. The size checks stand between the stages, so a
 * refused chart leaves the pixels alone.
 */
#include "column_chart.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string>
#include <string_view>

#include "bitmap_font.h"
#include "chart_titles.h"
#include "raster.h"
#include "value_axis.h"

namespace chart {
namespace {

constexpr int tick_length = 4;
constexpr int label_gap = 2;  // between a tick and its label

const graphics::BitmapFont& chartFont(const graphics::Framebuffer& fb) {
  return graphics::fontForHeight(fb.height >= 400 ? 16 : fb.height >= 340 ? 14 : 8);
}

struct Layout {
  graphics::Rect chart{};
  graphics::Rect plot{};           // y1: the top of the value range, y2: the axis row
  ValueScale scale;
  bool staggered = false;  // category labels alternate between two rows
  int title_y = 0, subtitle_y = 0, labels_y = 0, x_title_y = 0, y_title_x = 0;
  double slot = 0;       // pixels per category
};

// Four zero corners mean the whole framebuffer; other corners are clipped to it. A window that is
// inverted or lies outside comes out with crossed ends, which the size checks in drawColumnChart
// turn down.
graphics::Rect chartWindow(const graphics::Framebuffer& fb, const windowtype& w) {
  if (w.x1 == 0 && w.y1 == 0 && w.x2 == 0 && w.y2 == 0) return {0, 0, fb.width - 1, fb.height - 1};
  return {std::max<int>(w.x1, 0), std::max<int>(w.y1, 0), std::min<int>(w.x2, fb.width - 1),
          std::min<int>(w.y2, fb.height - 1)};
}

// Places everything; staggered labels and a scale note take room, so the
// caller tries again with them when the first layout needs them.
Layout layOut(const graphics::Framebuffer& fb, const chartenv& env, double lo, double hi, int n,
               bool staggered, bool noted) {
  const int fh = chartFont(fb).height;
  Layout l;
  l.chart = chartWindow(fb, env.chartwindow);
  l.staggered = staggered;
  const int pad = std::max(4, fh / 2);
  int top = l.chart.y1 + pad;
  if (!textOf(env.maintitle).empty()) {
    l.title_y = top;
    top += fh + fh / 4;
  }
  if (!textOf(env.subtitle).empty()) {
    l.subtitle_y = top;
    top += fh + fh / 4;
  }
  // With a 16-row font the note takes 16 + 8 + 2 = 26 rows, just the distance above plot.y1 at
  // which drawValueAxis starts it; without a note 8 + 4 = 12 rows do.
  top += noted ? fh + fh / 2 + 2 : fh / 2 + fh / 4;  // half the top tick label, or the note
  int bottom = l.chart.y2 - pad;
  if (!textOf(env.xaxis.axistitle).empty()) {
    l.x_title_y = bottom - fh + 1;
    bottom = l.x_title_y - fh / 4 - 1;
  }
  l.labels_y = bottom - (staggered ? 2 : 1) * fh + 1;
  l.plot.y1 = top;
  l.plot.y2 = l.labels_y - tick_length - 1;
  const int length = l.plot.y2 - l.plot.y1;
  // The order matters: the scale needs the axis length, so the rows are settled first, and the
  // left margin below needs the scale's widest label. A 16-row font aims at ticks 40 pixels apart
  // and accepts 20.
  l.scale = chooseValueScale(lo, hi, length, fh * 5 / 2, fh + 4);

  int left = l.chart.x1 + graphics::glyph_width;
  if (!textOf(env.yaxis.axistitle).empty()) {
    l.y_title_x = left;
    left += fh + graphics::glyph_width;
  }
  l.plot.x1 = left + widestTickLabel(l.scale) * graphics::glyph_width + label_gap + tick_length + 1;
  l.plot.x2 = l.chart.x2 - 2 * graphics::glyph_width;
  // Column plot.x1 belongs to the axis, so x2 - x1 pixels are shared out. The fraction is kept, or
  // rounding would add up from category to category.
  l.slot = static_cast<double>(l.plot.x2 - l.plot.x1) / n;
  return l;
}

// low lands on y2 and high on y1. On a scale of 0 to 100 over rows 100 to 300, the value 25 gives
// 300 - 50 = 250.
int valueRow(const Layout& l, double v) {
  const double share = (v - l.scale.low) / (l.scale.high - l.scale.low);
  return l.plot.y2 - static_cast<int>(std::lround(share * (l.plot.y2 - l.plot.y1)));
}

void drawTitle(graphics::Framebuffer& fb, const ChartPalette& palette, const graphics::BitmapFont& font,
                const titletype& t, int left, int right, int y) {
  const std::string_view text = textOf(t);
  // layOut gives an empty title no room and leaves its y at 0, so nothing may be drawn for it.
  if (text.empty()) return;
  graphics::drawText(fb, font, justifiedX(t, left, right, graphics::textWidth(text)), y, text, palette[t.titlecolor].colour);
}

void drawValueAxis(graphics::Framebuffer& fb, const ChartPalette& palette, const graphics::BitmapFont& font,
                     const chartenv& env, const Layout& l) {
  const int colour = palette[env.yaxis.axiscolor].colour;
  const int label_right = l.plot.x1 - tick_length - label_gap - 1;
  int last_label_top = fb.height;  // labels go up from the bottom; none may touch the one below
  for (int k = 0; k <= l.scale.intervals(); ++k) {
    const double t = l.scale.tick(k);
    const int y = valueRow(l, t);
    // Tick 0 lies on the bottom axis row, which gets its own line later.
    if (env.yaxis.grid != 0 && k > 0)
      graphics::horizontalLine(fb, l.plot.x1 + 1, l.plot.x2, y, palette[palette_grid].colour,
                      static_cast<std::uint8_t>(env.yaxis.gridstyle));
    graphics::horizontalLine(fb, l.plot.x1 - tick_length, l.plot.x1 - 1, y, colour);
    const std::string label = formatTick(t, l.scale);
    const int top = y - font.height / 2;
    // A range across zero keeps two intervals even on an axis too short for them; a label that
    // would run into the one below is then left out, while its tick stays.
    if (env.yaxis.labeled != 0 && top + font.height <= last_label_top) {
      graphics::drawText(fb, font, label_right - graphics::textWidth(label) + 1, top, label, colour);
      last_label_top = top;
    }
  }
  const std::string note = scaleNote(l.scale);
  if (!note.empty())
    graphics::drawText(fb, font, label_right - graphics::textWidth(note) + 1, l.plot.y1 - font.height / 2 - font.height - 2,
              note, colour);
  graphics::verticalLine(fb, l.plot.x1, l.plot.y1, l.plot.y2, colour);
}

void drawColumns(graphics::Framebuffer& fb, const ChartPalette& palette, const Layout& l, const float* values, int n) {
  const ChartPaletteEntry& series = palette[palette_first_series];
  const int zero = valueRow(l, 0);
  // Six tenths of the slot leaves a gap between neighbours: a slot of 40 pixels gives a column of
  // 24. Very narrow slots still get one pixel.
  const int width = std::max(1, static_cast<int>(std::lround(l.slot * 0.6)));
  for (int i = 0; i < n; ++i) {
    const int centre = l.plot.x1 + 1 + static_cast<int>((i + 0.5) * l.slot);
    const int x1 = centre - width / 2;
    const int y = valueRow(l, values[i]);
    // A value that rounds to the zero row has no height to show.
    if (y == zero) continue;
    // Rows count at both ends, so a column stops one row short of zero on either side and leaves
    // that row to the axis or zero line.
    const graphics::Rect body = y < zero ? graphics::Rect{x1, y, x1 + width - 1, zero - 1} : graphics::Rect{x1, zero + 1, x1 + width - 1, y};
    graphics::fillRect(fb, body, series.colour, series.fill);
    graphics::frameRect(fb, body, series.edge);
  }
}

void drawCategoryLabels(graphics::Framebuffer& fb, const ChartPalette& palette, const graphics::BitmapFont& font,
                          const chartenv& env, const Layout& l, const char* const* categories, int n) {
  const int colour = palette[env.xaxis.axiscolor].colour;
  const double room = l.staggered ? 2 * l.slot : l.slot;
  // Staggered neighbours in one row are two slots apart. With 8-pixel glyphs, a 40-pixel slot fits
  // 38 / 8, so 4 characters, or 78 / 8, so 9, when staggered; longer labels are cut, but never
  // below one character.
  const std::size_t fits = static_cast<std::size_t>(std::max(1.0, (room - 2) / graphics::glyph_width));
  for (int i = 0; i < n; ++i) {
    const int centre = l.plot.x1 + 1 + static_cast<int>((i + 0.5) * l.slot);
    graphics::verticalLine(fb, centre, l.plot.y2 + 1, l.plot.y2 + 2, colour);
    if (env.xaxis.labeled == 0) continue;
    std::string_view label = categories[i];
    label = label.substr(0, std::min(label.size(), fits));
    const int y = l.labels_y + (l.staggered && i % 2 == 1 ? font.height : 0);
    graphics::drawText(fb, font, centre - graphics::textWidth(label) / 2, y, label, colour);
  }
}

}  // namespace

short drawColumnChart(graphics::Framebuffer& fb, const ChartPalette& palette, chartenv& env,
                        const char* const* categories, const float* values, int n) {
  const graphics::BitmapFont& font = chartFont(fb);
  const ColumnData data = scanColumns(categories, values, n);
  Layout l = layOut(fb, env, data.lo, data.hi, n, false, false);
  const bool staggered = env.xaxis.labeled != 0 && data.widest_label * graphics::glyph_width + 4 > l.slot;
  const bool noted = !scaleNote(l.scale).empty();
  // The extra label row and the note shorten the axis, so the scale is chosen anew as well, not
  // just moved.
  if (staggered || noted) l = layOut(fb, env, data.lo, data.hi, n, staggered, noted);
  // Tested on the final layout and before the first pixel is drawn.
  if (l.chart.x2 - l.chart.x1 < 8 * graphics::glyph_width || l.plot.y2 - l.plot.y1 < 2 * font.height ||
      l.plot.x2 <= l.plot.x1)
    return chart_error_bad_window;
  if (l.slot < 1) return chart_error_bad_count;

  graphics::fillRect(fb, l.chart, palette[env.chartwindow.background].colour);
  if (env.chartwindow.border != 0) graphics::frameRect(fb, l.chart, palette[env.chartwindow.bordercolor].colour);
  const int title_left = l.chart.x1 + graphics::glyph_width;
  const int title_right = l.chart.x2 - graphics::glyph_width;
  drawTitle(fb, palette, font, env.maintitle, title_left, title_right, l.title_y);
  drawTitle(fb, palette, font, env.subtitle, title_left, title_right, l.subtitle_y);

  // The grid goes first so that the columns cover it; the zero line and the bottom axis come after
  // the columns.
  drawValueAxis(fb, palette, font, env, l);
  drawColumns(fb, palette, l, values, n);
  const int axis_colour = palette[env.xaxis.axiscolor].colour;
  if (l.scale.low < 0) graphics::horizontalLine(fb, l.plot.x1, l.plot.x2, valueRow(l, 0), axis_colour);
  graphics::horizontalLine(fb, l.plot.x1, l.plot.x2, l.plot.y2, axis_colour);
  drawCategoryLabels(fb, palette, font, env, l, categories, n);

  drawTitle(fb, palette, font, env.xaxis.axistitle, l.plot.x1, l.plot.x2, l.x_title_y);
  const std::string_view y_title = textOf(env.yaxis.axistitle);
  if (!y_title.empty())
    graphics::drawText(fb, font, l.y_title_x, l.plot.y1 + (l.plot.y2 - l.plot.y1 - graphics::textWidth(y_title)) / 2, y_title,
              palette[env.yaxis.axistitle.titlecolor].colour, graphics::TextDirection::upward);

  // Only the corners are set; the border and colour fields of the data window stay as the caller
  // had them.
  env.datawindow.x1 = static_cast<short>(l.plot.x1);
  env.datawindow.y1 = static_cast<short>(l.plot.y1);
  env.datawindow.x2 = static_cast<short>(l.plot.x2);
  env.datawindow.y2 = static_cast<short>(l.plot.y2);
  return 0;
}

}  // namespace chart
