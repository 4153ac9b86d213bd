#pragma once
// The caller's side of an edit: the field's text out of its entries, and
// the entries emptied for the next field.
#include "archive_state.h"

namespace archive {
// lastKey = entries 1 to fieldLen joined; fieldChars stay as they are.
void collectFieldText(ArchiveState& s);
// Entries 1 to 80 empty, whatever fieldLen is.
void clearFieldChars(ArchiveState& s);
}  // namespace archive
