/*
 * Checks the window and key legend drawing cell by cell against two models, windowCell and
 * legendCell, which work out from a Box what each screen cell must hold. A model gives no value
 * where nothing is drawn, and expectScreen then demands the marker that prepare put there, so
 * stray output is caught too. Each test prepares the screen, sets what it needs in the state,
 * draws once and compares. The two picture tests spell out the expected characters by hand,
 * independent of the models.
 */
#include "framed_window.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "archive_fixture.h"

namespace archive {
namespace {

using devices::Cell;
using mlogtest::ArchiveFixture;

constexpr std::uint8_t untouchedAttr = 0x5E;
constexpr char untouchedChar = '.';

// Only the low three bits of the background go into the attribute: 0 on 11 gives 0x30, since 11 &
// 7 is 3.
std::uint8_t attr(int fore, int back) { return static_cast<std::uint8_t>(fore | (back & 7) << 4); }
Cell glyph(int code, std::uint8_t attribute) { return Cell{static_cast<std::uint8_t>(code), attribute}; }

struct Box {
  const char* name;
  int r, c, h, w;
  int fore, back;  // window: textFore, textBack; legend: legendBack in `back`
  std::string key = "";
};

// What a window leaves at (row, col), read off its picture: frame, interior,
// and the shadow one row down and one column right; nullopt where it draws nothing.
std::optional<Cell> windowCell(const Box& b, int row, int col) {
  const std::uint8_t frame = attr(b.fore, b.back);
  // There are w + 1 interior columns between the edges: c 18 with w 40 puts the right edge at 60,
  // and w 0 still leaves one blank column.
  const int right = b.c + b.w + 2;
  const int bottom = b.r + b.h + 1;
  if (row >= b.r && row <= bottom && col >= b.c && col <= right) {
    const bool edgeCol = col == b.c || col == right;
    if (row == b.r) return glyph(col == b.c ? 201 : col == right ? 187 : 205, frame);
    if (row == bottom) return glyph(col == b.c ? 200 : col == right ? 188 : 205, frame);
    return glyph(edgeCol ? 186 : ' ', frame);
  }
  // The cell beside the top right corner and the one under the bottom left corner get no shadow
  // and stay as they were.
  if (col == right + 1 && row > b.r && row <= bottom) return glyph(255, 0);
  if (row == bottom + 1 && col > b.c && col <= right + 1) return glyph(255, 0);
  return std::nullopt;
}

std::optional<Cell> legendCell(const Box& b, int row, int col) {
  const std::uint8_t body = attr(10, 2);
  const int keyRow = b.r + b.h;
  const int keyIndex = col - (b.c + 2);
  // Comes before the frame tests because the name covers whatever else is drawn there. With c 40
  // and w 4, "Longer" fills columns 42 to 47: its e replaces the edge at 46 and its r lies beyond
  // it.
  if (row == keyRow && keyIndex >= 0 && keyIndex < static_cast<int>(b.key.size()))
    return glyph(static_cast<unsigned char>(b.key[static_cast<std::size_t>(keyIndex)]), body);
  // The top line is one cell wider than the rows below and takes legendBack as its background; its
  // two end cells are blanks.
  if (row == b.r && col >= b.c && col <= b.c + b.w + 3) {
    const int at = col - b.c;
    const int code = at == 0 || at == b.w + 3 ? ' ' : at == 1 ? 218 : at == b.w + 2 ? 183 : 196;
    return glyph(code, attr(10, b.back));
  }
  if (row > b.r && row <= b.r + b.h + 1 && col >= b.c && col <= b.c + b.w + 2) {
    const int at = col - b.c;
    const bool bottomLine = row == b.r + b.h + 1;
    if (at == 0) return glyph(' ', body);
    if (at == 1) return glyph(bottomLine ? 212 : 179, body);
    if (at == b.w + 2) return glyph(bottomLine ? 188 : 186, body);
    return glyph(bottomLine ? 205 : ' ', body);
  }
  return std::nullopt;
}

template <class Model>
void expectScreen(const ArchiveFixture& f, const Box& b, Model model) {
  for (int row = 1; row <= devices::screenRows; ++row)
    for (int col = 1; col <= devices::screenCols; ++col) {
      const Cell expected = model(b, row, col).value_or(Cell{untouchedChar, untouchedAttr});
      ASSERT_EQ(f.cell(row, col), expected) << b.name << " at row " << row << ", column " << col;
    }
}

void setBox(ArchiveState& s, const Box& b) {
  s.posRow = static_cast<Number>(b.r);
  s.posCol = static_cast<Number>(b.c);
  s.boxHeight = static_cast<Number>(b.h);
  s.boxWidth = static_cast<Number>(b.w);
}

// A marked screen and colours other than those the routines leave behind.
void prepare(ArchiveFixture& f, const Box& b) {
  f.fillScreen(untouchedChar, untouchedAttr);
  f.con.color(7, 1, 5);
  setBox(f.state, b);
}

void expectAfterCall(const ArchiveFixture& f, const Box& b, int fore, int back) {
  EXPECT_EQ(f.state.posRow, static_cast<Number>(b.r + b.h)) << b.name;
  EXPECT_EQ(f.con.foreground(), fore) << b.name;
  // The console keeps the full background number, such as 11, though the cells show it as 3.
  EXPECT_EQ(f.con.background(), back) << b.name;
  EXPECT_EQ(f.con.border(), 0) << b.name;
}

TEST(FramedWindow, DrawsFrameInteriorAndShadowCellForCell) {
  const Box boxes[] = {
      {"menu and prompt window", 3, 18, 6, 40, 0, 11},
      {"printer fault window", 9, 18, 4, 35, 11, 4},
      {"disk fault window", 7, 15, 4, 35, 11, 4},
      {"no interior lines", 5, 10, 0, 6, 14, 1},
      {"no width", 5, 10, 2, 0, 15, 5},
  };
  for (const Box& b : boxes) {
    ArchiveFixture f;
    prepare(f, b);
    f.state.textFore = static_cast<Number>(b.fore);
    f.state.textBack = static_cast<Number>(b.back);
    drawFramedWindow(f.state);
    expectScreen(f, b, windowCell);
    expectAfterCall(f, b, b.fore, b.back);
  }
}

TEST(FramedWindow, NarrowestWindowPicture) {
  ArchiveFixture f;
  prepare(f, {"", 2, 2, 1, 0, 0, 0});
  drawFramedWindow(f.state);
  // With r 2, c 2, h 1 and w 0 the far corner is at 4, 4, so the shadow takes column 5 on rows 3
  // and 4 and columns 3 to 5 on row 5.
  EXPECT_EQ(f.text(2, 1, 6), ".\xC9\xCD\xBB..");
  EXPECT_EQ(f.text(3, 1, 6), ".\xBA \xBA\xFF.");
  EXPECT_EQ(f.text(4, 1, 6), ".\xC8\xCD\xBC\xFF.");
  EXPECT_EQ(f.text(5, 1, 6), "..\xFF\xFF\xFF.");
}

TEST(FramedWindowKeyLegend, DrawsKeyCapCellForCell) {
  const Box legends[] = {
      {"Esc legend", 21, 4, 1, 4, 0, 0, "Esc"},
      {"F10 legend", 21, 21, 1, 4, 0, 0, "F10"},
      {"top line on its own background", 10, 30, 2, 5, 0, 6, "Key"},
      {"no middle line: name over the top line", 5, 10, 0, 4, 0, 3, "Esc"},
      {"no width", 5, 10, 1, 0, 0, 0, ""},
      {"name longer than the cap runs over its edge", 15, 40, 1, 4, 0, 0, "Longer"},
  };
  for (const Box& b : legends) {
    ArchiveFixture f;
    prepare(f, b);
    f.state.legendBack = static_cast<Number>(b.back);
    f.state.legendKey = b.key;
    drawKeyLegend(f.state);
    expectScreen(f, b, legendCell);
    // The console is left at 0 on 2, although the cap itself is drawn in 10 on 2.
    expectAfterCall(f, b, 0, 2);
  }
}

TEST(FramedWindowKeyLegend, EscLegendPicture) {
  ArchiveFixture f;
  prepare(f, {"", 21, 4, 1, 4, 0, 0});
  f.state.legendBack = 0;
  f.state.legendKey = "Esc";
  drawKeyLegend(f.state);
  EXPECT_EQ(f.text(21, 3, 12), ". \xDA\xC4\xC4\xC4\xC4\xB7 .");
  // The literal is split because \xB3 followed directly by E would be read as one longer hex
  // escape.
  EXPECT_EQ(f.text(22, 3, 11), ". \xB3" "Esc \xBA.");
  EXPECT_EQ(f.text(23, 3, 11), ". \xD4\xCD\xCD\xCD\xCD\xBC.");
  EXPECT_EQ(f.cell(21, 4).attr, 0x0A);
  EXPECT_EQ(f.cell(22, 6).attr, 0x2A);
  EXPECT_EQ(f.cell(23, 10).attr, 0x2A);
  EXPECT_EQ(f.state.posRow, 22);
}

}  // namespace
}  // namespace archive
