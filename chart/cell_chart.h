// Draws a column chart of one series in character cells, as a character-cell
// plotter prints it: every text of the chart (titles, tick values, category
// labels, axis titles) in real characters in its place, the axes and ticks
// in line-drawing characters, and the columns as bars whose ends fall on
// eighths of a row. The layout is worked out for the cells themselves, so a
// small terminal stays legible.
#pragma once

#include "cell_screen.h"
#include "chart_library.h"
#include "chart_palette.h"
#include "framebuffer.h"

namespace chart {

// What stands in the chart's place where the cells are too few for it.
inline constexpr const char* too_small_for_chart = "Too small for the chart";

// The same request as drawColumnChart, already checked. The chart
// window's corners, given in pixels of fb, are taken in proportion. Draws
// nothing but the background and too_small_for_chart, as far as it fits,
// where the cells are too few for the plot.
void drawCellColumnChart(graphics::CellScreen& cells, const graphics::Framebuffer& fb, const ChartPalette& palette,
                            const chartenv& env, const char* const* categories, const float* values, int n);

}  // namespace chart
