// A screen of character cells: what a display that shows characters in
// place of pixels draws (a terminal without pixel graphics). Colours are the
// screen's colour indices, as on the framebuffer; which characters draw
// lines, bars and fill patterns depends on what the terminal can show.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "raster.h"

namespace graphics {

enum class CellCharacters {
  unicode,  // block elements down to eighths, box drawing, diagonals
  console,  // what the Linux console's fonts hold: box drawing, full block, two shades, diagonals
  ascii,    // a terminal that does not take UTF-8
};

struct Cell {
  char32_t ch = U' ';
  std::uint8_t fg = 0;
  std::uint8_t bg = 0;
  // Shown in reverse video: the glyph's strokes in bg, the rest in fg. The
  // one way to fill the top part of a cell, which no block glyph does by
  // eighths, that a terminal without colours shows too.
  bool reverse = false;
};

// Where a line leaves a cell; a box-drawing character joins the arms.
enum LineArm : std::uint8_t { arm_up = 1, arm_down = 2, arm_left = 4, arm_right = 8 };

// Rows are divided in eighths for bars: row r spans r*8 .. r*8+7.
inline constexpr int eighths_per_row = 8;

class CellScreen {
 public:
  CellScreen() = default;
  CellScreen(int columns, int rows, CellCharacters characters);

  bool empty() const { return cells_.empty(); }
  int columns() const { return columns_; }
  int rows() const { return rows_; }
  CellCharacters characters() const { return characters_; }
  // 0-based; the cell must be on the screen.
  const Cell& at(int column, int row) const {
    return cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column)];
  }

  // 0xRRGGBB of each colour index, as on the framebuffer.
  std::array<std::uint32_t, 16> rgb{};

  // Every cell blank in this background.
  void clear(int colour);
  // Code page 437 text from (column, row) to the right, or downwards; the
  // background stays. What falls off the screen is cut.
  void text(int column, int row, std::string_view text, int colour, bool downward = false);
  // Lines through cells; where arms meet in a cell they join (┤ ┼ └).
  void line(int column, int row, std::uint8_t arms, int colour);
  void horizontalLine(int column1, int column2, int row, int colour);
  void verticalLine(int column, int row1, int row2, int colour);
  // A dotted line, as a grid is drawn; a solid line in a cell wins over it.
  void dottedLine(int column1, int column2, int row, int colour);
  // A bar over columns column1..column2 from `top` down to `bottom` (in
  // eighths of a row, bottom not included): in `colour` where the pattern is
  // solid, else filled with a character that shows the pattern. Every cell
  // it covers shows it by its glyph or in reverse video, never by colour
  // alone, so that a terminal without colours shows it too. With eighth
  // blocks its ends fall on eighths, except that a bar inside one cell's
  // half fills that half; without, a cell is the bar's when the bar covers
  // half of it or lies within it.
  void bar(int column1, int column2, int top, int bottom, int colour, const FillPattern& pattern);
  // The whole background, not a bar: cells of `colour` by colour alone.
  void fill(int column1, int row1, int column2, int row2, int colour);

 private:
  Cell* cell(int column, int row);  // nullptr off the screen
  void put(int column, int row, char32_t ch, int fg, int bg, bool reverse = false);  // clears the cell's line arms
  void barCell(int column, int row, int from, int to, int colour, char32_t fill);

  int columns_ = 0;
  int rows_ = 0;
  CellCharacters characters_ = CellCharacters::unicode;
  std::vector<Cell> cells_;
  std::vector<std::uint8_t> arms_;  // the solid line arms of each cell
};

}  // namespace graphics
