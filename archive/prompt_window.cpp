/*
 * Each routine fills position, size and colour fields of the shared state, then calls a drawing
 * routine that takes only that state. The text colour is set last, after the drawing is done.
 */
#include "prompt_window.h"

#include "framed_window.h"
#include "print_at.h"

namespace archive {

void drawPromptWindow(ArchiveState& s) {
  s.console.color(0, 2, 0);
  s.posRow = 3;
  s.posCol = 18;
  s.boxHeight = 6;
  s.boxWidth = 40;
  s.textFore = 0;
  s.textBack = 11;
  drawFramedWindow(s);
  s.console.color(whole(s.textFore), whole(s.textBack), 0);
}

void drawLegendWithText(ArchiveState& s, int col, const char* key, int textCol, const char* text) {
  s.posRow = 21;
  s.posCol = static_cast<Number>(col);
  s.boxHeight = 1;
  s.boxWidth = 4;
  s.legendKey = key;
  s.legendBack = 0;
  drawKeyLegend(s);
  s.console.color(10, 2, 0);
  printAt(s, 22, textCol, text);
}

}  // namespace archive
