// The value axis of a chart: a range and a step of 1, 2 or 5 times a power
// of ten, so that the tick labels read as round numbers and never overlap.
#pragma once

#include <string>

namespace chart {

struct ValueScale {
  double low = 0;
  double high = 1;
  double step = 1;
  int exponent = 0;  // labels show value / 10^exponent; 0: as they are
  int decimals = 0;  // of the labels

  int intervals() const;
  double tick(int k) const { return low + step * k; }
};

// The smallest nice step (1, 2 or 5 times a power of ten) not below `raw`.
double niceStep(double raw);

// A scale covering [min(lo, 0), max(hi, 0)] whose ticks are at least
// min_spacing pixels apart on an axis `length` pixels long, aiming at about
// `preferred_spacing`. An empty range (all zero) gets 0 to 10.
ValueScale chooseValueScale(double lo, double hi, int length, int preferred_spacing, int min_spacing);

// "1,250", "-20", "0.5": the tick label of v on this scale.
std::string formatTick(double v, const ValueScale& scale);
// "" or, when the labels are scaled, "x 1E6" to show beside them.
std::string scaleNote(const ValueScale& scale);
// The characters of the longest tick label or the scale note.
int widestTickLabel(const ValueScale& scale);

// What a column chart's layout needs of its data: the range of the values
// with 0 in it, and the characters of the longest category label.
struct ColumnData {
  double lo = 0;
  double hi = 0;
  int widest_label = 0;
};
ColumnData scanColumns(const char* const* categories, const float* values, int n);

}  // namespace chart
