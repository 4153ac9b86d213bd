#include "value_axis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace chart {
namespace {

constexpr double tolerance = 1e-9;  // of a step: rounding noise in floor/ceil
// The values come in single precision: 0.6 arrives as 0.60000002. An end of
// the range this close to a tick (relative to the value) is taken as on it,
// so the axis gains no interval for the rounding of the value.
constexpr double single_precision_tolerance = 4.0 / (1 << 24);  // four units in the last place

int decimalExponent(double v) { return static_cast<int>(std::floor(std::log10(v) + tolerance)); }

}  // namespace

int ValueScale::intervals() const { return static_cast<int>(std::lround((high - low) / step)); }

double niceStep(double raw) {
  const double magnitude = std::pow(10.0, decimalExponent(raw));
  for (double m : {1.0, 2.0, 5.0})
    if (m * magnitude >= raw * (1 - tolerance)) return m * magnitude;
  return 10 * magnitude;
}

ValueScale chooseValueScale(double lo, double hi, int length, int preferred_spacing, int min_spacing) {
  lo = std::min(lo, 0.0);
  hi = std::max(hi, 0.0);
  if (hi - lo <= 0) hi = 10;
  const int wanted = std::max(2, length / std::max(1, preferred_spacing));
  const int most = std::max(1, length / std::max(1, min_spacing));
  ValueScale s;
  s.step = niceStep((hi - lo) / wanted);
  // A range across zero always takes two intervals: give up past a few steps.
  const double lo_on_tick = lo * (1 - single_precision_tolerance);
  const double hi_on_tick = hi * (1 - single_precision_tolerance);
  for (int tries = 0; tries < 64; ++tries) {
    s.low = std::floor(lo_on_tick / s.step + tolerance) * s.step;
    s.high = std::ceil(hi_on_tick / s.step - tolerance) * s.step;
    // The tolerance must not cut off a value that is not 0, however small.
    if (lo < 0) s.low = std::min(s.low, -s.step);
    if (hi > 0) s.high = std::max(s.high, s.step);
    if (s.intervals() <= most) break;
    s.step = niceStep(s.step * 1.5);  // the next nice step up
  }
  const double largest = std::max(std::fabs(s.low), std::fabs(s.high));
  if (largest >= 1e6 || largest < 1e-3) s.exponent = 3 * static_cast<int>(std::floor(decimalExponent(largest) / 3.0));
  const double scaled_step = s.step / std::pow(10.0, s.exponent);
  s.decimals = std::max(0, -decimalExponent(scaled_step));
  return s;
}

std::string formatTick(double v, const ValueScale& scale) {
  double shown = v / std::pow(10.0, scale.exponent);
  if (std::fabs(v) < scale.step * tolerance) shown = 0;  // no "-0"
  char digits[64];
  std::snprintf(digits, sizeof digits, "%.*f", scale.decimals, shown);
  std::string text = digits;
  if (scale.exponent != 0) return text;
  // Thousands separators in the whole part.
  const std::size_t start = text[0] == '-' ? 1 : 0;
  std::size_t end = text.find('.');
  if (end == std::string::npos) end = text.size();
  for (std::size_t at = end; at > start + 3; at -= 3) text.insert(at - 3, ",");
  return text;
}

std::string scaleNote(const ValueScale& scale) {
  return scale.exponent == 0 ? "" : "x 1E" + std::to_string(scale.exponent);
}

int widestTickLabel(const ValueScale& scale) {
  std::size_t widest = scaleNote(scale).size();
  for (int k = 0; k <= scale.intervals(); ++k) widest = std::max(widest, formatTick(scale.tick(k), scale).size());
  return static_cast<int>(widest);
}

ColumnData scanColumns(const char* const* categories, const float* values, int n) {
  ColumnData data;
  for (int i = 0; i < n; ++i) {
    data.lo = std::min(data.lo, static_cast<double>(values[i]));
    data.hi = std::max(data.hi, static_cast<double>(values[i]));
    data.widest_label = std::max(data.widest_label, static_cast<int>(std::strlen(categories[i])));
  }
  return data;
}

}  // namespace chart
