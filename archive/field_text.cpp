#include "field_text.h"

#include "field_editing.h"

namespace archive {

// Entry 1 even in a field of no length.
void collectFieldText(ArchiveState& s) { s.lastKey = s.fieldChars[1] + joinedEntries(s, 2, whole(s.fieldLen)); }

void clearFieldChars(ArchiveState& s) {
  for (int entry = 1; entry <= FieldChars::size; ++entry) s.fieldChars[entry] = "";
}

}  // namespace archive
