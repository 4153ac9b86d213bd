// The key that ends the chart, from the Windows console (console_key_win32.h).
#include <cstdio>
#include <string>

#include "console_key_win32.h"
#include "terminal_key.h"

namespace graphics {

bool stdinIsTerminal() { return isConsole(GetStdHandle(STD_INPUT_HANDLE)); }
bool stdoutIsTerminal() { return isConsole(GetStdHandle(STD_OUTPUT_HANDLE)); }

void waitForTerminalKey(std::string_view prompt) {
  if (!stdinIsTerminal()) return;
  std::fputs(std::string(prompt).c_str(), stderr);
  std::fflush(stderr);
  readConsoleKey();
}

}  // namespace graphics
