// Standard input on Windows through its handle, in bytes as they come: no
// text-mode translation of the C runtime's descriptors. A console gives its
// lines in Unicode (ReadConsoleW, with the console's own line editing),
// turned into code page 437 whatever the console's code page; a file or a
// pipe gives its bytes as they are.
#include <windows.h>

#include <cstdint>
#include <optional>
#include <string>

#include "code_page_437.h"
#include "standard_input.h"

namespace command {

namespace {

// What a console line held beyond the byte asked for, for the next reads.
std::string consoleLine;
std::size_t consoleNext = 0;

std::optional<char> nextConsoleByte(HANDLE input) {
  while (consoleNext >= consoleLine.size()) {
    wchar_t text[256];
    DWORD read = 0;
    if (!::ReadConsoleW(input, text, 256, &read, nullptr) || read == 0) return std::nullopt;
    consoleLine.clear();
    consoleNext = 0;
    for (DWORD i = 0; i < read; ++i) {
      // Code page 437's own characters; ASCII, the control codes among
      // them, is itself, and a character the page lacks becomes '?'.
      std::optional<std::uint8_t> code = codepage::unicodeToCp437(text[i]);
      consoleLine += code ? static_cast<char>(*code) : '?';
    }
  }
  return consoleLine[consoleNext++];
}

}  // namespace

std::optional<char> readStandardInputByte() {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) return std::nullopt;
  DWORD mode = 0;
  if (::GetConsoleMode(input, &mode)) return nextConsoleByte(input);
  char c = 0;
  DWORD read = 0;
  // A pipe whose writer has gone fails with ERROR_BROKEN_PIPE: its end.
  if (!::ReadFile(input, &c, 1, &read, nullptr) || read != 1) return std::nullopt;
  return c;
}

}  // namespace command
