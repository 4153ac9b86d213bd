#pragma once
// The one-line field editor through which every answer is typed, and the
// keyboard status line it keeps on row 20.
#include "archive_state.h"

namespace archive {
void editField(ArchiveState& s);
void collectFieldText(ArchiveState& s);
void clearFieldChars(ArchiveState& s);
void showKeyStatus(ArchiveState& s);
void readShiftFlags(ArchiveState& s);
void deleteAtCursor(ArchiveState& s);
}  // namespace archive
