// Standard input on Windows through its handle, in bytes as they come: no
// text-mode translation of the C runtime's descriptors.
#include <windows.h>

#include "standard_input.h"

namespace command {

std::optional<char> readStandardInputByte() {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  if (input == nullptr || input == INVALID_HANDLE_VALUE) return std::nullopt;
  char c = 0;
  DWORD read = 0;
  // A pipe whose writer has gone fails with ERROR_BROKEN_PIPE: its end.
  if (!::ReadFile(input, &c, 1, &read, nullptr) || read != 1) return std::nullopt;
  return c;
}

}  // namespace command
