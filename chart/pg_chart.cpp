// _pg_initchart, _pg_defaultchart and _pg_chart: the request checks and the
// defaults; the drawing is in column_chart.cpp, and in cell_chart.cpp for a
// display that shows characters.
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "cell_chart.h"
#include "chart_palette.h"
#include "column_chart.h"
#include "graphics_library.h"
#include "chart_library.h"

namespace chart {

// What _pg_initchart leaves for _pg_chart. The palette may be used only while ready is set and the
// current video mode still equals mode.
struct ChartState {
  bool ready = false;
  short mode = graphics::default_mode;  // the palette belongs to this mode
  ChartPalette palette;
};

namespace {

// Points into the state the ChartLibrary owns; null before one is built and after it is destroyed.
ChartState* installed = nullptr;  // the program's ChartLibrary

ChartState& library() {
  if (installed == nullptr) throw std::logic_error("the chart library is used without a ChartLibrary");
  return *installed;
}

titletype defaultTitle() {
  titletype t{};
  t.titlecolor = 1;
  t.justify = justify_centre;
  return t;
}

// The corners stay zero, which the drawing takes as the whole screen when this is the chart
// window.
windowtype defaultWindow(short border) {
  windowtype w{};
  w.border = border;
  w.borderstyle = 0xFF;
  w.bordercolor = 1;
  return w;
}

axistype defaultAxis(short grid) {
  axistype a{};
  a.grid = grid;
  a.gridstyle = 0xAA;
  a.axistitle = defaultTitle();
  a.axiscolor = 1;
  a.labeled = 1;
  a.autoscale = 1;
  return a;
}

}  // namespace

ChartLibrary::ChartLibrary() : state_(std::make_unique<ChartState>()) {
  // Throwing here leaves the first library installed: the destructor does not run for an object
  // whose constructor failed.
  if (installed != nullptr) throw std::logic_error("a second ChartLibrary");
  installed = state_.get();
}

// The pointer is cleared before the member state_ is freed, so it does not dangle.
ChartLibrary::~ChartLibrary() { installed = nullptr; }

// Must be called again after a change of video mode, since _pg_chart compares the modes. Without
// pixels, as in a text mode, it returns an error and leaves the old palette, which ready = false
// keeps from use.
short _pg_initchart() {
  ChartState& lib = library();
  lib.ready = !graphics::screen().pixels.empty();
  lib.mode = graphics::currentVideoMode();
  if (!lib.ready) return chart_error_not_ready;
  lib.palette = buildChartPalette(graphics::screen());
  return 0;
}

// The defaults are filled in even for an unknown type or style; the error is only reported at the
// end. Grid lines are on for the value axis alone.
short _pg_defaultchart(chartenv* env, short charttype, short chartstyle) {
  if (env == nullptr) return chart_error_no_data;
  std::memset(env, 0, sizeof *env);
  env->charttype = charttype;
  env->chartstyle = chartstyle;
  env->chartwindow = defaultWindow(1);
  env->datawindow = defaultWindow(0);
  env->maintitle = defaultTitle();
  env->subtitle = defaultTitle();
  env->xaxis = defaultAxis(0);
  env->yaxis = defaultAxis(1);
  env->legend.legend = 1;
  env->legend.textcolor = 1;
  env->legend.autosize = 1;
  env->legend.legendwindow = defaultWindow(1);
  // Relies on the type constants running without a break from bar to line. _pg_chart is stricter
  // and takes columns only.
  const bool known_type = charttype >= chart_type_bar && charttype <= chart_type_line;
  const bool known_style = chartstyle == chart_style_plain || chartstyle == chart_style_stacked;
  return known_type && known_style ? 0 : chart_error_bad_type;
}

short _pg_chart(chartenv* env, const char* const* categories, const float* values, short n) {
  const ChartState& lib = library();
  if (!lib.ready || lib.mode != graphics::currentVideoMode() || graphics::screen().pixels.empty()) return chart_error_not_ready;
  if (env == nullptr || categories == nullptr || values == nullptr) return chart_error_no_data;
  // One series: plain and stacked columns are the same picture.
  if (env->charttype != chart_type_column ||
      (env->chartstyle != chart_style_plain && env->chartstyle != chart_style_stacked))
    return chart_error_bad_type;
  if (n < 1 || n > chart_max_categories) return chart_error_bad_count;
  // Every entry is checked before any drawing, because the layout measures all labels and a NaN or
  // infinity would leave the scale without a usable range.
  for (int i = 0; i < n; ++i) {
    if (categories[i] == nullptr) return chart_error_no_data;
    if (!std::isfinite(values[i])) return chart_error_bad_value;
  }
  // The pixels come first: this call fills in env's data window, so the cell drawing and the kept
  // request below both see it. If it fails, no cells are drawn.
  const short drawn = drawColumnChart(graphics::screen(), lib.palette, *env, categories, values, n);
  graphics::CellScreen* cells = graphics::cellScreen();
  if (drawn != 0 || cells == nullptr) return drawn;
  drawCellColumnChart(*cells, graphics::screen(), lib.palette, *env, categories, values, n);
  // The same chart again should the screen of cells change its size: the
  // request as it is now, kept, since the caller's may change.
  std::vector<std::string> labels(categories, categories + n);
  std::vector<float> kept(values, values + n);
  // The closure owns copies of the request, palette, labels and values, so it can run long after
  // this call has returned.
  graphics::drawCellsAgainWith([request = *env, palette = lib.palette, labels = std::move(labels),
                                kept = std::move(kept)](graphics::CellScreen& again) {
    // The pointers are rebuilt on each run from the closure's own strings and are needed only
    // during the call.
    std::vector<const char*> names;
    for (const std::string& label : labels) names.push_back(label.c_str());
    drawCellColumnChart(again, graphics::screen(), palette, request, names.data(), kept.data(),
                        static_cast<int>(kept.size()));
  });
  return drawn;
}

}  // namespace chart
