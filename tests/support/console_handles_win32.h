#pragma once
// For the tests on a real Windows console: its own handles (CONIN$,
// CONOUT$), whatever the standard handles are, and key records as the
// console puts them in its input (KEY_EVENT_RECORD).
#include <windows.h>

namespace test_console {

inline HANDLE openConsole(const wchar_t* name) {
  return ::CreateFileW(name, GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING, 0,
                       nullptr);
}

// The console's input and output, open while the object lives; flushed of
// any key records left from before.
struct OwnConsole {
  OwnConsole() : input(openConsole(L"CONIN$")), output(openConsole(L"CONOUT$")) {
    if (open()) ::FlushConsoleInputBuffer(input);
  }
  ~OwnConsole() {
    if (input != INVALID_HANDLE_VALUE) ::CloseHandle(input);
    if (output != INVALID_HANDLE_VALUE) ::CloseHandle(output);
  }
  OwnConsole(const OwnConsole&) = delete;
  OwnConsole& operator=(const OwnConsole&) = delete;
  bool open() const { return input != INVALID_HANDLE_VALUE && output != INVALID_HANDLE_VALUE; }

  HANDLE input;
  HANDLE output;
};

inline INPUT_RECORD keyRecord(bool down, WORD virtualKey, WCHAR ch, DWORD state = 0) {
  INPUT_RECORD record{};
  record.EventType = KEY_EVENT;
  record.Event.KeyEvent.bKeyDown = down ? TRUE : FALSE;
  record.Event.KeyEvent.wRepeatCount = 1;
  record.Event.KeyEvent.wVirtualKeyCode = virtualKey;
  record.Event.KeyEvent.uChar.UnicodeChar = ch;
  record.Event.KeyEvent.dwControlKeyState = state;
  return record;
}

}  // namespace test_console
