#pragma once
// Every text of the screens goes to a fixed place: position, then the print
// that ends the line.
#include <string_view>

#include "archive_state.h"

namespace archive {
inline void printAt(ArchiveState& s, int row, int col, std::string_view text) {
  s.console.locate(row, col);
  s.console.printLine(text);
}
}  // namespace archive
