// The Windows console backend on a console window of its own (wine's
// conhost on the display of wine's desktop, a virtual X server that
// scripts/windows.sh starts), where the buffer's size can be set: the
// backend makes it 80x25 with the window all of it, and gives back size,
// window, colours and cursor place as they were.
#include "console_backend.h"

#include <gtest/gtest.h>

namespace windows_console {
namespace {

CONSOLE_SCREEN_BUFFER_INFO screenOf(HANDLE output) {
  CONSOLE_SCREEN_BUFFER_INFO info{};
  EXPECT_TRUE(::GetConsoleScreenBufferInfo(output, &info));
  return info;
}

TEST(ConsoleWindow, TheBufferIsEightyByTwentyFiveAndGivenBackAsItWas) {
  ::FreeConsole();
  ASSERT_TRUE(::AllocConsole());
  HANDLE output = ::CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
  ASSERT_NE(output, INVALID_HANDLE_VALUE);
  ASSERT_TRUE(::SetConsoleTextAttribute(output, 0x1E)) << "no console window: wine's desktop has no display";
  ASSERT_TRUE(::SetConsoleCursorPosition(output, COORD{5, 7}));
  const CONSOLE_SCREEN_BUFFER_INFO before = screenOf(output);
  ASSERT_NE(before.dwSize.Y, 25) << "a console that is 80x25 already shows nothing";
  {
    ConsoleState state;
    const CONSOLE_SCREEN_BUFFER_INFO during = screenOf(output);
    EXPECT_EQ(during.dwSize.X, 80);
    EXPECT_EQ(during.dwSize.Y, 25);
    EXPECT_EQ(during.srWindow.Left, 0);
    EXPECT_EQ(during.srWindow.Top, 0);
    EXPECT_EQ(during.srWindow.Right, 79);
    EXPECT_EQ(during.srWindow.Bottom, 24);
    // What the program does meanwhile: its colours, the cursor elsewhere.
    ConsoleDisplay display(state);
    display.show(devices::VideoMemory{}, devices::CursorState{25, 80, true, 0, 7}, 0);
    ::SetConsoleTextAttribute(output, 0x4F);
  }
  const CONSOLE_SCREEN_BUFFER_INFO after = screenOf(output);
  EXPECT_EQ(after.dwSize.X, before.dwSize.X);
  EXPECT_EQ(after.dwSize.Y, before.dwSize.Y);
  EXPECT_EQ(after.srWindow.Top, before.srWindow.Top);
  EXPECT_EQ(after.srWindow.Bottom, before.srWindow.Bottom);
  EXPECT_EQ(after.srWindow.Right, before.srWindow.Right);
  EXPECT_EQ(after.wAttributes, 0x1E);
  EXPECT_EQ(after.dwCursorPosition.X, 5);
  EXPECT_EQ(after.dwCursorPosition.Y, 7);
  ::CloseHandle(output);
}

}  // namespace
}  // namespace windows_console
