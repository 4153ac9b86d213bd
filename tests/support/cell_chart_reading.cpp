/*
 * Turns a grid of character cells back into chart geometry, judging by characters and colours
 * alone. readCellChart copies the rows as text, picks the axis column, reads the tick labels to
 * its left, then measures the coloured cells to its right; each later step relies on the axis
 * found first. Heights are kept in eighths of a row, counted downwards, so partial block
 * characters keep their precision. eighthsOf maps a value onto that same scale through the ticks,
 * which lets a column's top be compared with the value it should show.
 */
#include "cell_chart_reading.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>

namespace mlogtest {
namespace {

bool isAxis(char32_t c) { return std::u32string_view(U"│┤┼┴┐┘├└|+").find(c) != std::u32string_view::npos; }
bool hasLeftArm(char32_t c) { return std::u32string_view(U"┤┼┴┐┘+").find(c) != std::u32string_view::npos; }
bool isFill(char32_t c) { return std::u32string_view(U"█╲╱░▒\\/:#").find(c) != std::u32string_view::npos; }
bool isLowerBlock(char32_t c) { return c >= U'\u2581' && c <= U'\u2587'; }

// The eighths of a cell (0 its top edge, 8 its bottom) the columns' colour
// covers; {0, 0} for none.
std::pair<int, int> covered(const CellView& cell, int series) {
  if ((cell.ch == U' ' && cell.bg == series) || (isFill(cell.ch) && cell.fg == series)) return {0, 8};
  if (isLowerBlock(cell.ch)) {
    // The block fills the lowest k eighths: U+2582 gives k = 2, so its foreground covers 6 to 8
    // and its background 0 to 6.
    const int k = static_cast<int>(cell.ch - U'\u2580');
    if (cell.fg == series) return {8 - k, 8};
    if (cell.bg == series) return {0, 8 - k};
  }
  if (cell.ch == U'\u2580' && cell.fg == series) return {0, 4};  // ▀
  if (cell.ch == U'\u2594' && cell.fg == series) return {0, 1};  // ▔
  if (cell.ch == U'_' && cell.fg == series) return {7, 8};
  if (cell.ch == U'\'' && cell.fg == series) return {0, 1};
  return {0, 0};
}

}  // namespace

std::vector<std::pair<int, int>> CellChartReading::find(std::u32string_view wanted) const {
  std::vector<std::pair<int, int>> places;
  // The search resumes one character after each hit, so overlapping matches count too: "aa" in
  // "aaa" is found at columns 0 and 1.
  for (int row = 0; row < static_cast<int>(text.size()); ++row)
    for (std::size_t at = text[static_cast<std::size_t>(row)].find(wanted); at != std::u32string::npos;
         at = text[static_cast<std::size_t>(row)].find(wanted, at + 1))
      places.emplace_back(static_cast<int>(at), row);
  return places;
}

double CellChartReading::eighthsOf(double value) const {
  // One tick gives no slope, so the result is then 0. Otherwise the outermost ticks set the line:
  // with 100 on row 2 and 0 on row 12, the value 50 falls on row 7 and gives 7.5 * 8 = 60.
  if (ticks.size() < 2) return 0;
  const TickLabel& a = ticks.front();
  const TickLabel& b = ticks.back();
  const double row = a.row + (value - a.value) / (b.value - a.value) * (b.row - a.row);
  return (row + 0.5) * 8;
}

CellChartReading readCellChart(const CellGrid& grid, int series) {
  CellChartReading r;
  for (int row = 0; row < grid.rows; ++row) {
    std::u32string line;
    for (int column = 0; column < grid.columns; ++column) line += grid.at(column, row).ch;
    r.text.push_back(line);
  }
  // The value axis: the screen column with the most axis characters.
  int most = 0;
  for (int column = 0; column < grid.columns; ++column) {
    int count = 0;
    for (int row = 0; row < grid.rows; ++row) count += isAxis(grid.at(column, row).ch) ? 1 : 0;
    // A tie keeps the leftmost column. Without axis characters axis_column stays -1, which skips
    // the ticks and starts the column scan at 0.
    if (count > most) {
      most = count;
      r.axis_column = column;
    }
  }
  // A tick mark points left from the axis; its value stands before it,
  // after one blank, perhaps with thousands separators.
  double scale = 1;
  for (int row = 0; row < grid.rows && r.axis_column > 1; ++row) {
    const std::u32string& line = r.text[static_cast<std::size_t>(row)];
    const std::size_t end = static_cast<std::size_t>(r.axis_column) - 1;
    std::size_t start = end;
    while (start > 0 && line[start - 1] != U' ') --start;
    std::string word;
    for (std::size_t i = start; i < end; ++i)
      if (line[i] != U',') word += static_cast<char>(line[i]);
    if (const auto note = line.find(U"x 1E"); note != std::u32string::npos && note < end)
      scale = std::pow(10.0, std::atoi(std::string(line.begin() + static_cast<long>(note) + 4, line.begin() + static_cast<long>(end)).c_str()));
    if (!hasLeftArm(line[static_cast<std::size_t>(r.axis_column)]) || word.empty()) continue;
    char* rest = nullptr;
    const double value = std::strtod(word.c_str(), &rest);
    if (*rest == '\0') r.ticks.push_back({row, value});
  }
  // Scaled only after every row is read, since the note with the exponent may stand below some
  // labels: 2.5 under "x 1E3" becomes 2500.
  for (TickLabel& t : r.ticks) t.value *= scale;
  // The columns: runs of screen columns, right of the axis, with cells in
  // the columns' colour.
  for (int column = r.axis_column + 1; column < grid.columns; ++column) {
    int top = -1;
    int bottom = -1;
    for (int row = 0; row < grid.rows; ++row) {
      const auto [from, to] = covered(grid.at(column, row), series);
      if (from == to) continue;
      if (top < 0) top = row * 8 + from;
      bottom = row * 8 + to;
    }
    const bool continues = !r.columns.empty() && r.columns.back().x2 == column - 1;
    if (top < 0) continue;
    // Neighbours join only when both ends agree, so touching columns of different heights stay
    // apart, while touching ones of equal extent become one.
    if (continues && r.columns.back().top == top && r.columns.back().bottom == bottom)
      r.columns.back().x2 = column;
    else
      r.columns.push_back({column, column, top, bottom});
  }
  return r;
}

}  // namespace mlogtest
