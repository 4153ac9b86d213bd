#pragma once
// The chart request mlogbar makes, for the chart library's tests: defaults
// for a plain column chart, the titles, no frame; and its month labels.
#include <cstdio>

#include "chart_library.h"
#include "mlogbar_months.h"

namespace mlogtest {

inline void makeMlogbarRequest(chart::chartenv& env, const char* subtitle = "") {
  using namespace chart;
  _pg_defaultchart(&env, chart_type_column, chart_style_plain);
  std::snprintf(env.maintitle.title, title_length, "MOTORLOG V3.1");
  env.maintitle.titlecolor = 6;
  env.maintitle.justify = justify_right;
  std::snprintf(env.subtitle.title, title_length, "%s", subtitle);
  env.subtitle.titlecolor = 6;
  env.subtitle.justify = justify_right;
  std::snprintf(env.xaxis.axistitle.title, title_length, "Months");
  std::snprintf(env.yaxis.axistitle.title, title_length, "Dollars");
  env.chartwindow.border = 0;
}

}  // namespace mlogtest
