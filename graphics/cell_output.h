// The bytes that show a screen of cells on a terminal: colours as the
// terminal takes them, and each row in its place.
#pragma once

#include <string>

#include "cell_screen.h"
#include "vga_palette.h"

namespace graphics {

// full_screen: every row is placed from the top-left of the screen by cursor
// moves. Otherwise the rows follow one another from where the cursor is, as
// lines of text, with no line end after the last.
std::string cellsToTerminal(const CellScreen& cells, terminal::ColourDepth depth, bool full_screen);

}  // namespace graphics
