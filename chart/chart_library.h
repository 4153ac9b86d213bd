// The presentation-graphics chart library: a chart request in a chart
// environment record, filled with defaults and drawn on the screen of the
// graphics mode in force.
#pragma once

#include <memory>

namespace chart {

struct ChartState;

// What the calls at the end act on: the palette built for the mode in
// force. The program owns one (a local of main, beside its
// graphics::GraphicsLibrary); from its construction to its end the calls
// act on it. One at a time.
class ChartLibrary {
 public:
  ChartLibrary();
  ~ChartLibrary();
  ChartLibrary(const ChartLibrary&) = delete;
  ChartLibrary& operator=(const ChartLibrary&) = delete;

 private:
  std::unique_ptr<ChartState> state_;
};

inline constexpr short chart_type_bar = 1;     // horizontal bars
inline constexpr short chart_type_column = 2;  // vertical columns
inline constexpr short chart_type_line = 3;
inline constexpr short chart_style_plain = 1;
inline constexpr short chart_style_stacked = 2;

inline constexpr short justify_left = 1;
inline constexpr short justify_centre = 2;
inline constexpr short justify_right = 3;

inline constexpr int title_length = 70;  // bytes of a title, terminating zero included

// The library's error numbers; 0 means drawn.
inline constexpr short chart_error_not_ready = 100;    // no _pg_initchart in a graphics mode
inline constexpr short chart_error_bad_type = 101;     // chart type or style it cannot draw
inline constexpr short chart_error_bad_count = 102;    // too few or too many categories
inline constexpr short chart_error_bad_value = 103;    // a value that is not finite
inline constexpr short chart_error_no_data = 104;      // a missing record, label or value list
inline constexpr short chart_error_bad_window = 105;   // a chart window that does not fit
inline constexpr short chart_max_categories = 256;

struct titletype {
  char title[title_length];
  short titlecolor;  // index into the chart palette
  short justify;     // justify_left, justify_centre or justify_right
};

// Corners in screen pixels; all four 0 means the whole screen.
struct windowtype {
  short x1, y1, x2, y2;
  short border;       // non-zero: a frame around the window
  short background;   // palette index the window is filled with
  short borderstyle;  // 8-pixel on/off mask of the frame line
  short bordercolor;
};

struct axistype {
  short grid;         // non-zero: grid lines across the data window at the ticks
  short gridstyle;    // 8-pixel on/off mask of the grid lines
  titletype axistitle;
  short axiscolor;    // axis line, ticks and tick labels
  short labeled;      // non-zero: tick labels (value axis) or category labels
  short autoscale;    // non-zero: the library picks the range and the step
  float scalemin, scalemax, ticinterval;  // used when autoscale is 0
  short ticdecimals;  // decimals of the tick labels when autoscale is 0
};

struct legendtype {
  short legend;  // non-zero: a legend when there is more than one series
  short place;
  short textcolor;
  short autosize;
  windowtype legendwindow;
};

struct chartenv {
  short charttype;
  short chartstyle;
  windowtype chartwindow;
  windowtype datawindow;  // _pg_chart sets the corners to where it drew the data
  titletype maintitle;
  titletype subtitle;
  axistype xaxis;
  axistype yaxis;
  legendtype legend;
};

// Builds the chart palette from the graphics mode in force; 0, or
// chart_error_not_ready outside a graphics mode.
short _pg_initchart();
// Every field of env set to the defaults for this type and style; 0, or
// chart_error_bad_type for a type or style the library does not know.
short _pg_defaultchart(chartenv* env, short charttype, short chartstyle);
// Draws one series of n values with their category labels; 0 when drawn, else
// one of the error numbers above and nothing drawn.
short _pg_chart(chartenv* env, const char* const* categories, const float* values, short n);

}  // namespace chart
