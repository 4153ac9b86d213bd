#pragma once
// What COPY reads from the device CON: the text typed, or piped, on
// standard input, line ends included, up to a Ctrl-Z or the end of input.
#include <optional>
#include <string>

namespace command {

class ConsoleInput {
 public:
  virtual ~ConsoleInput() = default;
  // One character; nothing at the end of input.
  virtual std::optional<char> readChar() = 0;
};

class ScriptedConsoleInput : public ConsoleInput {
 public:
  explicit ScriptedConsoleInput(std::string text = {}) : text_(std::move(text)) {}
  std::optional<char> readChar() override;

 private:
  std::string text_;
  std::size_t next_ = 0;
};

// One byte at a time, so that nothing after the Ctrl-Z is taken from the
// answers that later prompts read. A terminal in its usual line mode
// echoes and edits the lines itself, and ends the input with Ctrl-D.
class StandardInputText : public ConsoleInput {
 public:
  std::optional<char> readChar() override;
};

// The text up to the first Ctrl-Z or the end, with every lone LF made the
// CR LF of a DOS text file.
std::string readConsoleText(ConsoleInput& input);

}  // namespace command
