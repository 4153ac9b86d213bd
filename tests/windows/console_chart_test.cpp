// mlogbar's chart on a real console: wine's, which a process started in a
// pseudo-terminal has (tests.cmake runs this test through script(1)). The
// chart is drawn in a screen buffer of its own, each cell the character and
// the attribute byte of the library's cell screen; the key that ends it is
// the first key press, not a lone Shift nor a key's release; and the user's
// buffer, with what was on it, is the active one again after.
#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "chart_library.h"
#include "graphics_library.h"
#include "mlogbar_request.h"

namespace {

using namespace graphics;

HANDLE activeBuffer() {
  return ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, 0, nullptr);
}

struct Screen {
  int columns = 0;
  int rows = 0;
  std::vector<CHAR_INFO> cells;
  const CHAR_INFO& at(int column, int row) const { return cells[static_cast<std::size_t>(row * columns + column)]; }
  std::wstring row(int r) const {
    std::wstring text;
    for (int c = 0; c < columns; ++c) text.push_back(at(c, r).Char.UnicodeChar);
    return text;
  }
};

// The window of the console's active screen buffer, as ReadConsoleOutputW gives it.
Screen readActive() {
  const HANDLE buffer = activeBuffer();
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ::GetConsoleScreenBufferInfo(buffer, &info);
  Screen s;
  s.columns = info.srWindow.Right - info.srWindow.Left + 1;
  s.rows = info.srWindow.Bottom - info.srWindow.Top + 1;
  s.cells.resize(static_cast<std::size_t>(s.columns * s.rows));
  SMALL_RECT area = info.srWindow;
  ::ReadConsoleOutputW(buffer, s.cells.data(), COORD{static_cast<SHORT>(s.columns), static_cast<SHORT>(s.rows)},
                       COORD{0, 0}, &area);
  ::CloseHandle(buffer);
  return s;
}

INPUT_RECORD key(bool down, WORD virtual_key, WCHAR ch) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = virtual_key;
  record.Event.KeyEvent.wVirtualScanCode = static_cast<WORD>(::MapVirtualKeyW(virtual_key, MAPVK_VK_TO_VSC));
  record.Event.KeyEvent.uChar.UnicodeChar = ch;
  return record;
}

TEST(ConsoleChart, IsDrawnInItsOwnBufferAndEndsAtTheFirstKeyPress) {
  const HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  ASSERT_NE(::GetConsoleMode(input, &mode), 0) << "no console on standard input";
  DWORD written = 0;
  ::SetConsoleCursorPosition(output, COORD{0, 0});
  ::WriteConsoleW(output, L"before the chart", 16, &written, nullptr);
  const Screen before = readActive();

  _putenv_s("MLOG_DISPLAY", "terminal");
  GraphicsLibrary graphics;
  chart::ChartLibrary charts;
  ASSERT_NE(_setvideomode(18), 0);
  ASSERT_TRUE(displayCoversTerminal());
  chart::_pg_initchart();
  chart::chartenv env;
  mlogtest::makeMlogbarRequest(env);
  const float values[12] = {120.5F, 300, 45.25F, 0, 999.99F, 12, 400, 250, 80, 60, 1000, 5};
  ASSERT_EQ(chart::_pg_chart(&env, mlogtest::months, values, 12), 0);

  ::FlushConsoleInputBuffer(input);
  const INPUT_RECORD keys[] = {key(true, VK_SHIFT, 0), key(false, 'X', L'x'), key(true, 'X', L'x'), key(true, 'Y', L'y')};
  ASSERT_NE(::WriteConsoleInputW(input, keys, 4, &written), 0);
  waitForKey();

  // What the console's own terminal sends later (script's end of input)
  // comes after the records put in here: the first one left is the y.
  DWORD left = 0;
  ::GetNumberOfConsoleInputEvents(input, &left);
  INPUT_RECORD next{};
  DWORD read = 0;
  if (left > 0) ::ReadConsoleInputW(input, &next, 1, &read);
  ASSERT_GE(left, 1U) << "the y was taken too";
  EXPECT_EQ(next.EventType, KEY_EVENT);
  EXPECT_EQ(next.Event.KeyEvent.uChar.UnicodeChar, L'y') << "the Shift, the release and the x taken; the y left";

  const Screen chart = readActive();
  const CellScreen* cells = cellScreen();
  ASSERT_NE(cells, nullptr);
  ASSERT_EQ(chart.columns, cells->columns());
  ASSERT_EQ(chart.rows, cells->rows());
  for (int r = 0; r < chart.rows; ++r)
    for (int c = 0; c < chart.columns; ++c) {
      const Cell& cell = cells->at(c, r);
      const unsigned fg = cell.reverse ? cell.bg : cell.fg;
      const unsigned bg = cell.reverse ? cell.fg : cell.bg;
      ASSERT_EQ(chart.at(c, r).Char.UnicodeChar, static_cast<WCHAR>(cell.ch)) << "column " << c << ", row " << r;
      ASSERT_EQ(chart.at(c, r).Attributes, fg | bg << 4) << "column " << c << ", row " << r;
    }
  std::wstring all;
  for (int r = 0; r < chart.rows; ++r) all += chart.row(r) + L"\n";
  for (const wchar_t* text : {L"MOTORLOG V3.1", L"Months", L"Jan", L"Dec"})
    EXPECT_NE(all.find(text), std::wstring::npos) << "no " << std::string(text, text + wcslen(text)) << " in the chart";
  EXPECT_EQ(all.find(L"before the chart"), std::wstring::npos) << "the chart is on the user's buffer";

  _setvideomode(default_mode);
  const Screen after = readActive();
  EXPECT_EQ(after.row(0), before.row(0)) << "the user's buffer is the active one again, as it was";
  _putenv_s("MLOG_DISPLAY", "");
}

}  // namespace
