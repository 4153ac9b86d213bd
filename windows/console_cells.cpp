/*
 * Converts text-mode video memory into console cells and cursor scan lines into a height, with no
 * shared state; screenCells goes through consoleCell except where it keeps an earlier cell.
 */
#include "console_cells.h"

#include <algorithm>

#include "cp437.h"

namespace windows_console {

namespace {

constexpr int cellLines = 8;

}  // namespace

CHAR_INFO consoleCell(devices::Cell cell) {
  CHAR_INFO out{};
  out.Char.UnicodeChar = static_cast<WCHAR>(terminal::cp437ToUnicode(cell.ch));
  out.Attributes = cell.attr;
  return out;
}

std::vector<CHAR_INFO> screenCells(const devices::VideoMemory& video, const std::vector<CHAR_INFO>& before) {
  std::vector<CHAR_INFO> cells;
  cells.reserve(devices::screenRows * devices::screenCols);
  for (int row = 1; row <= devices::screenRows; ++row)
    for (int col = 1; col <= devices::screenCols; ++col) {
      // Index of the cell pushed next; past the end of a short or empty `before`, video memory is
      // used even if unwritten.
      std::size_t at = cells.size();
      if (!video.written(row, col) && at < before.size())
        cells.push_back(before[at]);
      else
        cells.push_back(consoleCell(video.cell(row, col)));
    }
  return cells;
}

DWORD cursorPercent(int startLine, int stopLine) {
  startLine = std::clamp(startLine, 0, cellLines - 1);
  stopLine = std::clamp(stopLine, 0, cellLines - 1);
  if (startLine > stopLine) return 100;
  return static_cast<DWORD>((stopLine - startLine + 1) * 100 / cellLines);
}

}  // namespace windows_console
