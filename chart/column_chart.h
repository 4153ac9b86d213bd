// Draws a column chart of one series: the chart window, the titles, the
// value axis with its ticks and grid, the zero line, one column per category
// and the category labels.
#pragma once

#include "chart_palette.h"
#include "framebuffer.h"
#include "chart_library.h"

namespace chart {

// The request is already checked: env and the lists are there, 1 <= n and
// every value finite. Returns 0, or chart_error_bad_window /
// chart_error_bad_count when the chart window is too small for it (nothing is
// drawn then). Sets env.datawindow's corners to the data area.
short drawColumnChart(graphics::Framebuffer& fb, const ChartPalette& palette, chartenv& env,
                        const char* const* categories, const float* values, int n);

}  // namespace chart
