#pragma once
// The editor's changes to the field entries and their echo on screen, shared
// by the key handlers of editField.
#include <string>

#include "archive_state.h"

namespace archive {
// The field entries `from` to `to` in one string; "" when `to` < `from`.
std::string joinedEntries(const ArchiveState& s, int from, int to);
// Puts the cursor back onto the last cell from just right of the field.
void moveOntoLastCell(ArchiveState& s);
// A one-character key that is no editing key: inserted or overwritten by
// insertMode.
void typeCharacter(ArchiveState& s, const std::string& character);
// Del, and Backspace after its move: the entries after the cursor move one
// place left; on the last cell the entry becomes a blank.
void deleteAtCursor(ArchiveState& s);
}  // namespace archive
