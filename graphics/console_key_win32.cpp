/*
 * Waits for one keystroke by taking records off the console's input queue one at a time, with the
 * console's mode changed only from the start of the loop to its end.
 */
#include "console_key_win32.h"

namespace graphics {

bool isModifierKey(WORD key) {
  switch (key) {
    case VK_SHIFT: case VK_CONTROL: case VK_MENU: case VK_LSHIFT: case VK_RSHIFT: case VK_LCONTROL:
    case VK_RCONTROL: case VK_LMENU: case VK_RMENU: case VK_CAPITAL: case VK_NUMLOCK: case VK_SCROLL:
    case VK_LWIN: case VK_RWIN:
      return true;
    default:
      return false;
  }
}

bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode) != 0;
}

void readConsoleKey() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (!isConsole(input) || GetConsoleMode(input, &mode) == 0) return;
  // Without processed input Ctrl-C arrives as a key record, not as a signal
  // (SetConsoleMode, "ENABLE_PROCESSED_INPUT").
  SetConsoleMode(input, mode & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT | ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT));
  // Releases, mouse and resize records are read and dropped, so letting go of the key that started
  // the program does not end the wait.
  for (;;) {
    INPUT_RECORD record{};
    DWORD read = 0;
    if (ReadConsoleInputW(input, &record, 1, &read) == 0 || read == 0) break;
    if (record.EventType == KEY_EVENT && record.Event.KeyEvent.bKeyDown != 0 &&
        !isModifierKey(record.Event.KeyEvent.wVirtualKeyCode))
      break;
  }
  // A failed read breaks out of the loop too, so the saved mode is put back either way.
  SetConsoleMode(input, mode);
}

}  // namespace graphics
