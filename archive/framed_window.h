#pragma once
// The shadowed double-line window and the key-cap legend that every screen
// of mlogarch is drawn from. Both read the shared screen parameters and
// advance posRow by boxHeight.
#include "archive_state.h"

namespace archive {
void drawFramedWindow(ArchiveState& s);
void drawKeyLegend(ArchiveState& s);
}  // namespace archive
