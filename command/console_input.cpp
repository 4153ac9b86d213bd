/*
 * Takes characters from a stored string or from standard input and gathers them into one text.
 */
#include "console_input.h"

#include <unistd.h>

#include <cerrno>

namespace command {

std::optional<char> ScriptedConsoleInput::readChar() {
  if (next_ >= text_.size()) return std::nullopt;
  return text_[next_++];
}

std::optional<char> StandardInputText::readChar() {
  for (;;) {
    char c = 0;
    ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n == 1) return c;
    // A read interrupted by a signal is tried again; any other error counts as the end of input.
    if (n < 0 && errno == EINTR) continue;
    return std::nullopt;
  }
}

std::string readConsoleText(ConsoleInput& input) {
  std::string text;
  while (std::optional<char> c = input.readChar()) {
    if (*c == '\x1a') break;
    // "a\nb\r\n" becomes "a\r\nb\r\n": an LF that already has its CR gets no second one.
    if (*c == '\n' && (text.empty() || text.back() != '\r')) text += '\r';
    text += *c;
  }
  return text;
}

}  // namespace command
