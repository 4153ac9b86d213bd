// The screen of character cells: which character each repertoire draws for
// bars, patterns, lines and text.
#include <gtest/gtest.h>

#include <string>

#include "cell_screen.h"

using namespace graphics;

namespace {

constexpr FillPattern falling{0x88, 0x44, 0x22, 0x11, 0x88, 0x44, 0x22, 0x11};
constexpr FillPattern dots{0x80, 0x00, 0x08, 0x00, 0x80, 0x00, 0x08, 0x00};
constexpr FillPattern checks{0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55, 0xAA, 0x55};

// One column of cells down the screen, as characters.
std::u32string columnOf(const CellScreen& cells, int column) {
  std::u32string out;
  for (int row = 0; row < cells.rows(); ++row) out += cells.at(column, row).ch;
  return out;
}

// A bar in one column of four rows, from `top` to `bottom` eighths.
TEST(CellScreenTest, BarsEndOnEighthsWhereTheTerminalHasThem) {
  struct Case {
    const char* what;
    CellCharacters characters;
    int top, bottom;
    FillPattern pattern;
    std::u32string column;  // the character of each row
  };
  const Case cases[] = {
      {"rises 2 3/8 rows", CellCharacters::unicode, 13, 32, solid_pattern, U" \u2583\u2588\u2588"},
      {"a whole row", CellCharacters::unicode, 8, 16, solid_pattern, U" \u2588  "},
      {"hangs 1/8 row", CellCharacters::unicode, 8, 9, solid_pattern, U" \u2594  "},
      {"hangs half a row", CellCharacters::unicode, 8, 12, solid_pattern, U" \u2580  "},
      {"hangs 3/8 row: the free part's block, in reverse", CellCharacters::unicode, 8, 11, solid_pattern,
       U" \u2585  "},
      {"within a cell's upper half: that half", CellCharacters::unicode, 10, 12, solid_pattern, U" \u2580  "},
      {"within a cell's lower half: that half", CellCharacters::unicode, 12, 14, solid_pattern, U" \u2584  "},
      {"patterned with a solid end", CellCharacters::unicode, 13, 32, falling, U" \u2583\u2572\u2572"},
      {"console: half a row or more is a cell", CellCharacters::console, 12, 32, solid_pattern,
       U" \u2588\u2588\u2588"},
      {"console: less is a line", CellCharacters::console, 13, 32, falling, U" _\u2572\u2572"},
      {"console: a short hanging end", CellCharacters::console, 8, 9, solid_pattern, U" '  "},
      {"console: within one cell is that cell", CellCharacters::console, 10, 12, solid_pattern, U" \u2588  "},
      {"ascii solid", CellCharacters::ascii, 16, 32, solid_pattern, U"  ##"},
      {"ascii patterns", CellCharacters::ascii, 16, 32, falling, U"  \\\\"},
      {"ascii dots", CellCharacters::ascii, 16, 32, dots, U"  ::"},
      {"ascii checks", CellCharacters::ascii, 16, 32, checks, U"  ##"},
      {"unicode checks", CellCharacters::unicode, 16, 32, checks, U"  \u2592\u2592"},
  };
  for (const Case& c : cases) {
    CellScreen cells(1, 4, c.characters);
    cells.clear(0);
    cells.bar(0, 0, c.top, c.bottom, 3, c.pattern);
    EXPECT_EQ(columnOf(cells, 0), c.column) << c.what;
  }
}

// A solid bar shows by its glyphs, never by a background colour alone: a
// full cell is a full block in the bar's colour; where the bar ends in a
// cell, the block is in the bar's colour over the background, or, for a bar
// that covers the top of the cell, the block of the free part in reverse
// video.
TEST(CellScreenTest, BarColours) {
  CellScreen cells(1, 4, CellCharacters::unicode);
  cells.clear(0);
  cells.bar(0, 0, 13, 27, 3, solid_pattern);
  EXPECT_EQ(cells.at(0, 1).ch, U'\u2583');
  EXPECT_EQ(cells.at(0, 1).fg, 3);
  EXPECT_EQ(cells.at(0, 1).bg, 0);
  EXPECT_FALSE(cells.at(0, 1).reverse);
  EXPECT_EQ(cells.at(0, 2).ch, U'\u2588') << "a full cell";
  EXPECT_EQ(cells.at(0, 2).fg, 3) << "a full cell";
  EXPECT_EQ(cells.at(0, 3).ch, U'\u2585') << "the bar covers the top three eighths";
  EXPECT_EQ(cells.at(0, 3).fg, 3);
  EXPECT_EQ(cells.at(0, 3).bg, 0);
  EXPECT_TRUE(cells.at(0, 3).reverse);
}

TEST(CellScreenTest, LinesJoinWhereTheyMeet) {
  for (const CellCharacters characters : {CellCharacters::unicode, CellCharacters::ascii}) {
    const bool ascii = characters == CellCharacters::ascii;
    CellScreen cells(5, 4, characters);
    cells.clear(0);
    cells.dottedLine(1, 4, 1, 8);                     // a grid row
    cells.verticalLine(1, 0, 3, 15);                  // an axis
    cells.horizontalLine(1, 4, 3, 15);                // the axis along the bottom
    cells.line(1, 1, arm_left, 15);                    // a tick
    cells.line(3, 3, arm_down, 15);                    // a tick under the bottom axis
    cells.dottedLine(2, 4, 3, 8);                     // a solid line wins over dots
    EXPECT_EQ(columnOf(cells, 1), ascii ? U"|+|+" : U"\u2502\u2524\u2502\u2514") << ascii;
    EXPECT_EQ(cells.at(2, 1).ch, ascii ? U'.' : U'\u2504') << ascii;
    EXPECT_EQ(cells.at(3, 3).ch, ascii ? U'+' : U'\u252C') << ascii;
    EXPECT_EQ(cells.at(4, 3).ch, ascii ? U'-' : U'\u2500') << ascii;
  }
}

TEST(CellScreenTest, TextAcrossAndDownInItsColourOnTheBackground) {
  CellScreen cells(6, 3, CellCharacters::unicode);
  cells.clear(1);
  cells.text(4, 0, "Jan", 14);  // cut at the edge
  cells.text(0, 0, "\xB0\x81", 7, true);  // code page 437: light shade, u-umlaut, downwards
  EXPECT_EQ(cells.at(4, 0).ch, U'J');
  EXPECT_EQ(cells.at(5, 0).ch, U'a');
  EXPECT_EQ(cells.at(5, 0).fg, 14);
  EXPECT_EQ(cells.at(5, 0).bg, 1);
  EXPECT_EQ(cells.at(0, 0).ch, U'\u2591');
  EXPECT_EQ(cells.at(0, 1).ch, U'\u00FC');

  CellScreen ascii(3, 1, CellCharacters::ascii);
  ascii.text(0, 0, "a\x81z", 7);
  EXPECT_EQ(ascii.at(1, 0).ch, U'?');
}

}  // namespace
