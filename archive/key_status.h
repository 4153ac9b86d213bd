#pragma once
// The keyboard status line on row 20 ("[NumL]", "[Caps]", "[Ins]") and the
// BIOS shift flags it shows; editField calls both while it waits.
#include "archive_state.h"

namespace archive {
// Draws the three items from the flags, records them as shown and sets
// insertMode.
void showKeyStatus(ArchiveState& s);
// insertFlag, capsFlag and numLockFlag from the BIOS shift-flag byte.
void readShiftFlags(ArchiveState& s);
}  // namespace archive
