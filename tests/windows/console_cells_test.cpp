// Video memory as Windows console cells: the character through code page
// 437, the attribute byte as it is, the cells never written as the console
// showed them, and the cursor's height from the DOS scan lines.
#include "console_cells.h"

#include <gtest/gtest.h>

#include <vector>

namespace windows_console {
namespace {

// The expected attribute is written both ways, as named console flags and as the raw byte, to show
// that the two layouts agree. 0x1E has 1 in the high half, BACKGROUND_BLUE, and 0xE in the low
// half, red, green and intensity, so the byte needs no translation.
TEST(ConsoleCells, TheCharacterInUnicodeAndTheAttributeByteAsItIs) {
  struct Case {
    const char* what;
    devices::Cell cell;
    WCHAR ch;
    WORD attributes;
  };
  const std::vector<Case> cases = {
      {"a letter, yellow on blue", {'A', 0x1E}, L'A', FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY | BACKGROUND_BLUE},
      {"a frame line, bright white on red", {0xC4, 0x4F}, L'\u2500', 0x4F},
      {"a full block", {0xDB, 0x07}, L'\u2588', 0x07},
      {"a control code's glyph", {0x01, 0x70}, L'\u263A', 0x70},
      {"the blink bit is the bright background", {'*', 0x9F}, L'*', 0x9F},
      {"an accented letter", {0x82, 0x02}, L'\u00e9', FOREGROUND_GREEN},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    CHAR_INFO out = consoleCell(c.cell);
    EXPECT_EQ(out.Char.UnicodeChar, c.ch);
    EXPECT_EQ(out.Attributes, c.attributes);
  }
}

TEST(ConsoleCells, CellsNeverWrittenKeepWhatTheConsoleShowed) {
  std::vector<CHAR_INFO> before(devices::screenRows * devices::screenCols);
  for (std::size_t i = 0; i < before.size(); ++i) {
    // Letters that change from cell to cell make a misplaced copy show: 80 columns are not a
    // multiple of 26, so cell 80, which starts row 2, holds 'c' and not the 'a' of cell 0.
    before[i].Char.UnicodeChar = static_cast<WCHAR>(L'a' + i % 26);
    before[i].Attributes = 0x0A;
  }
  devices::VideoMemory video;
  // Rows and columns count from 1 here, while the cells are indexed from 0: (1, 1) is the front
  // and (25, 80) is index 1999, the back.
  video.setCell(1, 1, {'X', 0x1F});
  video.setCell(25, 80, {0xB0, 0x30});
  std::vector<CHAR_INFO> cells = screenCells(video, before);
  ASSERT_EQ(cells.size(), before.size());
  EXPECT_EQ(cells.front().Char.UnicodeChar, L'X');
  EXPECT_EQ(cells.front().Attributes, 0x1F);
  EXPECT_EQ(cells.back().Char.UnicodeChar, L'\u2591');
  EXPECT_EQ(cells.back().Attributes, 0x30);
  // These are the neighbours of the two written cells and the first cell of the second row, where
  // an index off by one or by a row would show.
  for (std::size_t i : {std::size_t{1}, std::size_t{80}, std::size_t{1998}}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(cells[i].Char.UnicodeChar, before[i].Char.UnicodeChar);
    EXPECT_EQ(cells[i].Attributes, 0x0A);
  }
  // Without the console's cells (none could be read), video memory shows.
  EXPECT_EQ(screenCells(video, {})[1].Attributes, 0x07);
}

TEST(ConsoleCells, TheCursorHeightFromItsScanLines) {
  struct Case {
    const char* what;
    int start, stop;
    DWORD percent;
  };
  const std::vector<Case> cases = {
      {"DOS's underline", 6, 7, 25},
      {"a half block", 4, 7, 50},
      {"a full block", 0, 7, 100},
      {"one line", 7, 7, 12},
      {"lines past the cell's last", 12, 13, 12},
      {"a start below the stop wraps round", 7, 6, 100},
      {"a negative start is the top", -3, 7, 100},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(cursorPercent(c.start, c.stop), c.percent);
  }
}

}  // namespace
}  // namespace windows_console
