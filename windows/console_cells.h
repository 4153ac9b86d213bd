#pragma once
// Video memory as Windows console cells: WriteConsoleOutputW's CHAR_INFO
// takes the character (here code page 437 turned into Unicode) and the
// attribute byte as it is, since the console's attribute bits are the
// colour text mode's: bits 0-3 the text colour, 4-7 the background. Bit 7
// is the console's bright background (COMMON_LVB bits aside), as on a VGA
// with blinking turned off.
#include <windows.h>

#include <vector>

#include "devices.h"

namespace windows_console {

CHAR_INFO consoleCell(devices::Cell cell);

// The 80x25 cells of page 0, row by row; a cell the program never wrote
// keeps what `before` (the console's own cells when the program started,
// in the same order) shows there.
std::vector<CHAR_INFO> screenCells(const devices::VideoMemory& video, const std::vector<CHAR_INFO>& before);

// The console cursor's height in percent of the cell (CONSOLE_CURSOR_INFO's
// dwSize, 1-100) for the DOS cursor's scan lines in an 8-line cell: lines
// 6-7, DOS's underline, are 25, Windows' own default. A start below the stop
// line (the cursor wraps round on a CGA) fills the cell.
DWORD cursorPercent(int startLine, int stopLine);

}  // namespace windows_console
