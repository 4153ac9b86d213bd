// A console program for the console harness's own tests: shows each key
// press it reads as one line of its fields in hex (virtual key, scan code,
// character, control-key state), until Esc; its exit code is the number
// of key presses it read, Esc's included.
#include <windows.h>

#include <cwchar>

int main() {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  ::SetConsoleMode(input, ENABLE_EXTENDED_FLAGS);
  ::WriteConsoleW(output, L"ready\r\n", 7, nullptr, nullptr);
  int presses = 0;
  for (;;) {
    INPUT_RECORD record{};
    DWORD read = 0;
    if (!::ReadConsoleInputW(input, &record, 1, &read)) return 255;
    if (record.EventType != KEY_EVENT || !record.Event.KeyEvent.bKeyDown) continue;
    const KEY_EVENT_RECORD& key = record.Event.KeyEvent;
    ++presses;
    wchar_t line[64];
    const int length = std::swprintf(line, 64, L"%04X %02X %04X %08lX\r\n", key.wVirtualKeyCode, key.wVirtualScanCode,
                                      static_cast<unsigned>(key.uChar.UnicodeChar), key.dwControlKeyState);
    ::WriteConsoleW(output, line, static_cast<DWORD>(length), nullptr, nullptr);
    if (key.wVirtualKeyCode == VK_ESCAPE) return presses;
  }
}
