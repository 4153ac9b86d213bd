#include "cell_screen.h"

#include <algorithm>
#include <bit>

#include "cp437.h"

namespace graphics {
namespace {

// Box-drawing characters by their arms (up 1, down 2, left 4, right 8).
constexpr std::array<char32_t, 16> box_characters{
    U' ',      U'\u2502', U'\u2502', U'\u2502', U'\u2500', U'\u2518', U'\u2510', U'\u2524',
    U'\u2500', U'\u2514', U'\u250C', U'\u251C', U'\u2500', U'\u2534', U'\u252C', U'\u253C'};

char32_t lineCharacter(std::uint8_t arms, CellCharacters characters) {
  if (characters != CellCharacters::ascii) return box_characters[arms & 15U];
  if ((arms & (arm_left | arm_right)) == 0) return U'|';
  if ((arms & (arm_up | arm_down)) == 0) return U'-';
  return U'+';
}

std::uint8_t rotateRight(std::uint8_t b) { return static_cast<std::uint8_t>(b >> 1 | (b & 1U) << 7); }
std::uint8_t rotateLeft(std::uint8_t b) { return static_cast<std::uint8_t>(b << 1 | b >> 7); }

// The character that shows a fill pattern in a cell; 0 for a solid fill,
// which is drawn as background colour instead.
char32_t patternCharacter(const FillPattern& pattern, CellCharacters characters) {
  if (pattern == solid_pattern) return 0;
  bool falling = true;
  bool rising = true;
  int bits = 0;
  for (std::size_t row = 0; row < pattern.size(); ++row) {
    const std::uint8_t next = pattern[(row + 1) % pattern.size()];
    falling = falling && next == rotateRight(pattern[row]);
    rising = rising && next == rotateLeft(pattern[row]);
    bits += std::popcount(pattern[row]);
  }
  const bool ascii = characters == CellCharacters::ascii;
  if (bits == 0) return U' ';
  // A checkerboard is both; it reads as a shade.
  if (falling && !rising) return ascii ? U'\\' : U'\u2572';  // ╲
  if (rising && !falling) return ascii ? U'/' : U'\u2571';    // ╱
  if (bits <= 16) return ascii ? U':' : U'\u2591';  // ░
  return ascii ? U'#' : U'\u2592';                  // ▒
}

}  // namespace

CellScreen::CellScreen(int columns, int rows, CellCharacters characters)
    : columns_(std::max(columns, 0)),
      rows_(std::max(rows, 0)),
      characters_(characters),
      cells_(static_cast<std::size_t>(columns_) * static_cast<std::size_t>(rows_)),
      arms_(cells_.size(), 0) {}

Cell* CellScreen::cell(int column, int row) {
  if (column < 0 || row < 0 || column >= columns_ || row >= rows_) return nullptr;
  return &cells_[static_cast<std::size_t>(row) * static_cast<std::size_t>(columns_) + static_cast<std::size_t>(column)];
}

void CellScreen::put(int column, int row, char32_t ch, int fg, int bg, bool reverse) {
  Cell* c = cell(column, row);
  if (c == nullptr) return;
  *c = Cell{ch, static_cast<std::uint8_t>(fg & 15), static_cast<std::uint8_t>(bg & 15), reverse};
  arms_[static_cast<std::size_t>(c - cells_.data())] = 0;
}

void CellScreen::clear(int colour) { fill(0, 0, columns_ - 1, rows_ - 1, colour); }

void CellScreen::text(int column, int row, std::string_view text, int colour, bool downward) {
  for (char byte : text) {
    const auto code = static_cast<unsigned char>(byte);
    char32_t ch = terminal::cp437ToUnicode(code);
    if (characters_ == CellCharacters::ascii && (code < 0x20 || code > 0x7E)) ch = U'?';
    if (const Cell* c = cell(column, row)) put(column, row, ch, colour, c->bg);
    (downward ? row : column) += 1;
  }
}

void CellScreen::line(int column, int row, std::uint8_t arms, int colour) {
  Cell* c = cell(column, row);
  if (c == nullptr) return;
  std::uint8_t& joined = arms_[static_cast<std::size_t>(c - cells_.data())];
  joined = static_cast<std::uint8_t>(joined | arms);
  c->ch = lineCharacter(joined, characters_);
  c->fg = static_cast<std::uint8_t>(colour & 15);
}

void CellScreen::horizontalLine(int column1, int column2, int row, int colour) {
  for (int column = column1; column <= column2; ++column)
    line(column, row,
         static_cast<std::uint8_t>((column > column1 ? arm_left : 0) | (column < column2 ? arm_right : 0) |
                                   (column1 == column2 ? arm_left | arm_right : 0)),
         colour);
}

void CellScreen::verticalLine(int column, int row1, int row2, int colour) {
  for (int row = row1; row <= row2; ++row)
    line(column, row,
         static_cast<std::uint8_t>((row > row1 ? arm_up : 0) | (row < row2 ? arm_down : 0) |
                                   (row1 == row2 ? arm_up | arm_down : 0)),
         colour);
}

void CellScreen::dottedLine(int column1, int column2, int row, int colour) {
  const char32_t dot = characters_ == CellCharacters::ascii ? U'.' : U'\u2504';  // ┄
  for (int column = column1; column <= column2; ++column) {
    Cell* c = cell(column, row);
    if (c == nullptr || arms_[static_cast<std::size_t>(c - cells_.data())] != 0) continue;
    c->ch = dot;
    c->fg = static_cast<std::uint8_t>(colour & 15);
  }
}

// One cell of a bar that covers eighths from..to of it (0 its top edge, 8
// its bottom edge).
void CellScreen::barCell(int column, int row, int from, int to, int colour, char32_t fill) {
  const Cell* c = cell(column, row);
  if (c == nullptr || to <= from) return;
  const int bg = c->bg;
  const auto whole = [&] {
    if (fill == 0)  // solid: a glyph of ink, not a blank of colour
      put(column, row, characters_ == CellCharacters::ascii ? U'#' : U'\u2588', colour, colour);  // █
    else
      put(column, row, fill, colour, bg);
  };
  if (characters_ != CellCharacters::unicode) {
    if (to - from >= eighths_per_row / 2 || (from > 0 && to < eighths_per_row)) return whole();
    // Less than half at a cell edge: a line at the bar's end, so that no bar vanishes.
    return put(column, row, from == 0 ? U'\'' : U'_', colour, bg);
  }
  // Inside the cell, away from both edges: the half it lies in.
  if (from > 0 && to < eighths_per_row) {
    const bool upper = from < eighths_per_row - to;
    from = upper ? 0 : std::min(from, eighths_per_row / 2);
    to = upper ? std::max(to, eighths_per_row / 2) : eighths_per_row;
  }
  const int covered = to - from;
  if (covered == eighths_per_row) return whole();
  // U+2581..U+2587 fill the lowest 1 to 7 eighths of a cell; patterns get a
  // solid edge there. The top half and the top eighth have glyphs of their
  // own (U+2580, U+2594); other tops are the block of the part left free, in
  // reverse video.
  const auto lowerBlock = [](int eighths) { return static_cast<char32_t>(U'\u2580' + eighths); };
  if (from > 0) return put(column, row, lowerBlock(covered), colour, bg);
  if (covered == eighths_per_row / 2) return put(column, row, U'\u2580', colour, bg);  // ▀
  if (covered == 1) return put(column, row, U'\u2594', colour, bg);                    // ▔
  put(column, row, lowerBlock(eighths_per_row - covered), colour, bg, true);
}

void CellScreen::bar(int column1, int column2, int top, int bottom, int colour, const FillPattern& pattern) {
  const char32_t fill = patternCharacter(pattern, characters_);
  if (top >= bottom) return;
  const int first_row = top / eighths_per_row;
  const int last_row = (bottom - 1) / eighths_per_row;
  for (int row = first_row; row <= last_row; ++row) {
    const int from = std::max(top - row * eighths_per_row, 0);
    const int to = std::min(bottom - row * eighths_per_row, eighths_per_row);
    for (int column = column1; column <= column2; ++column) barCell(column, row, from, to, colour, fill);
  }
}

void CellScreen::fill(int column1, int row1, int column2, int row2, int colour) {
  for (int row = row1; row <= row2; ++row)
    for (int column = column1; column <= column2; ++column) put(column, row, U' ', colour, colour);
}

}  // namespace graphics
