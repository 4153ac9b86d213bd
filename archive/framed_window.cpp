/*
 * Draws windows and key legends as code page 437 line characters, row by row. Position, size and
 * colours come from the shared state, and posRow is moved down while drawing, so it ends on the
 * last inner row and a caller must set it again before the next box.
 */
#include "framed_window.h"

#include <algorithm>
#include <string>

namespace archive {

namespace {

constexpr char glyph(int code) { return static_cast<char>(code); }

// A negative count draws nothing rather than asking for a huge string.
std::string repeated(int count, int code) {
  return std::string(static_cast<std::size_t>(std::max(count, 0)), glyph(code));
}

void boxColours(ArchiveState& s) { s.console.color(whole(s.textFore), whole(s.textBack), 0); }

// The shadow is character 255 black on black, so it hides what lies under it.
void printShadowCell(ArchiveState& s, int row, int col) {
  s.console.color(0, 0);
  s.console.locate(row, col);
  s.console.printLine(repeated(1, 255));
}

}  // namespace

// The frame is boxWidth + 3 columns wide, corners included. With posCol 15 and boxWidth 35 it
// covers columns 15 to 52, and the shadow stands in column 53.
void drawFramedWindow(ArchiveState& s) {
  const int c = whole(s.posCol);
  const int h = whole(s.boxHeight);
  const int w = whole(s.boxWidth);

  boxColours(s);
  const std::string edgeRun = repeated(w + 1, 205);
  const std::string topLine = glyph(201) + edgeRun + glyph(187);
  const std::string bottomLine = glyph(200) + edgeRun + glyph(188);
  const std::string interiorLine = glyph(186) + repeated(w + 1, ' ') + glyph(186);

  s.console.locate(whole(s.posRow), c);
  s.console.printLine(topLine);
  for (int line = 1; line <= h; ++line) {
    s.posRow = s.posRow + 1;
    s.console.locate(whole(s.posRow), c);
    s.console.printLine(interiorLine);
    printShadowCell(s, whole(s.posRow), c + w + 3);
    // The shadow cell leaves black on black set; without this the next line would be invisible.
    boxColours(s);
  }
  const int lastInterior = whole(s.posRow);
  s.console.locate(lastInterior + 1, c);
  s.console.printLine(bottomLine);
  printShadowCell(s, lastInterior + 1, c + w + 3);
  // The bottom shadow is shifted one column right and ends under the side shadow: columns 16 to 53
  // in the same example.
  s.console.locate(lastInterior + 2, c + 1);
  s.console.color(0, 0);
  s.console.printLine(repeated(w + 3, 255));
  boxColours(s);
}

// Each line begins with a blank, so the left edge is at posCol + 1 and the key name starts at
// posCol + 2. Only the top line is drawn on legendBack; the rest is on colour 2.
void drawKeyLegend(ArchiveState& s) {
  const int c = whole(s.posCol);
  const int h = whole(s.boxHeight);
  const int w = whole(s.boxWidth);

  const std::string topLine = std::string(" ") + glyph(218) + repeated(w, 196) + glyph(183) + ' ';
  const std::string middleLine = std::string(" ") + glyph(179) + repeated(w, ' ') + glyph(186);
  const std::string bottomLine = std::string(" ") + glyph(212) + repeated(w, 205) + glyph(188);

  s.console.color(10, whole(s.legendBack), 0);
  s.console.locate(whole(s.posRow), c);
  s.console.printLine(topLine);
  s.console.color(10, 2, 0);
  for (int line = 1; line <= h; ++line) {
    s.posRow = s.posRow + 1;
    s.console.locate(whole(s.posRow), c);
    s.console.printLine(middleLine);
  }
  s.console.locate(whole(s.posRow) + 1, c);
  s.console.printLine(bottomLine);
  // The key name goes over the start of the last middle line.
  s.console.locate(whole(s.posRow), c + 2);
  s.console.printLine(s.legendKey);
  s.console.color(0, 2, 0);
}

}  // namespace archive
