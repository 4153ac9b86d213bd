#pragma once
// The one-line field editor through which every answer is typed: editField
// edits the field the caller placed, keeping the keyboard status line on
// row 20 up to date while it waits for keys.
#include "archive_state.h"

namespace archive {
void editField(ArchiveState& s);
}  // namespace archive
