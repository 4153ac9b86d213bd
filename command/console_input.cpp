/*
 * Supplies console characters one by one, from a stored string or standard input, and gathers them
 * into DOS text.
 */
#include "console_input.h"

#include "standard_input.h"

namespace command {

std::optional<char> ScriptedConsoleInput::readChar() {
  if (next_ >= text_.size()) return std::nullopt;
  return text_[next_++];
}

std::optional<char> StandardInputText::readChar() { return readStandardInputByte(); }

std::string readConsoleText(ConsoleInput& input) {
  std::string text;
  while (std::optional<char> c = input.readChar()) {
    if (*c == '\x1a') break;
    // An LF already after a CR gets no second one.
    if (*c == '\n' && (text.empty() || text.back() != '\r')) text += '\r';
    text += *c;
  }
  return text;
}

}  // namespace command
