#pragma once
// Reading a column chart back from a screen of character cells, the screen
// of the chart library or a terminal's screen through libvterm: the text of
// each row, the value axis with its tick values, and each column's extent
// in eighths of a row. Knows only what any reader sees: characters and
// their colours.
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mlogtest {

struct CellView {
  char32_t ch = U' ';
  int fg = 0;  // colour 0-15
  int bg = 0;
};

struct CellGrid {
  int columns = 0;
  int rows = 0;
  std::function<CellView(int column, int row)> at;  // 0-based
};

// A column of the chart: screen columns x1..x2, covering eighths of rows
// from `top` to `bottom` (not included), counted from the top of the screen.
struct CellColumn {
  int x1, x2, top, bottom;
  int centre() const { return (x1 + x2) / 2; }
};

struct TickLabel {
  int row;
  double value;
};

struct CellChartReading {
  std::vector<std::u32string> text;  // every row
  int axis_column = -1;              // the value axis
  std::vector<TickLabel> ticks;      // top to bottom, each on the row of its tick mark
  std::vector<CellColumn> columns;   // left to right

  // Where `text` stands, as (column, row) of its first character.
  std::vector<std::pair<int, int>> find(std::u32string_view text) const;
  // The row whose middle a value's line passes through, read from the
  // ticks (between them in proportion), times eight: in eighths of a row.
  double eighthsOf(double value) const;
};

// `series`: the colour the columns are drawn in.
CellChartReading readCellChart(const CellGrid& grid, int series);

// ASCII text as the characters find() looks for.
inline std::u32string u32(std::string_view text) { return {text.begin(), text.end()}; }

}  // namespace mlogtest
