// The texts of a chart request as both renderings of a chart (pixels and
// character cells) place them.
#pragma once

#include <cstring>
#include <string_view>

#include "chart_library.h"

namespace chart {

inline std::string_view textOf(const titletype& t) { return {t.title, strnlen(t.title, title_length)}; }

// Where a text `width` wide starts between left and right (inclusive), as
// the title asks to be justified.
inline int justifiedX(const titletype& t, int left, int right, int width) {
  if (t.justify == justify_left) return left;
  if (t.justify == justify_right) return right - width + 1;
  return left + (right - left + 1 - width) / 2;
}

}  // namespace chart
