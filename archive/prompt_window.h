#pragma once
// The pieces every question screen is drawn from: the window at (3, 18)
// in 0 on 11 over green, and a key legend with what the key does beside it.
#include "archive_state.h"

namespace archive {
// Leaves the colours at textFore on textBack (0 on 11), ready for the text.
void drawPromptWindow(ArchiveState& s);
// The legend at row 21, and `text` in 10 on 2 at row 22, column textCol.
void drawLegendWithText(ArchiveState& s, int col, const char* key, int textCol, const char* text);
}  // namespace archive
