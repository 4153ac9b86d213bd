#include "field_text.h"

namespace archive {

void collectFieldText(ArchiveState& s) {
  s.lastKey = s.fieldChars[1];
  for (int entry = 2; entry <= whole(s.fieldLen); ++entry) s.lastKey += s.fieldChars[entry];
}

void clearFieldChars(ArchiveState& s) {
  for (int entry = 1; entry <= FieldChars::size; ++entry) s.fieldChars[entry] = "";
}

}  // namespace archive
