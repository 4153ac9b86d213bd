#pragma once
// Where the interpreter's answers come from: the terminal when standard
// input is one (raw mode only for the read, restored after), else the bytes
// of standard input, where line ends are skipped so that answers can stand
// one to a line. The end of input is no key, so nothing ever waits on a
// closed pipe.
#include <optional>
#include <string>

namespace command {

class KeySource {
 public:
  virtual ~KeySource() = default;
  // One key: its first character (an escape sequence is read whole and
  // yields ESC). Nothing at the end of input.
  virtual std::optional<char> readKey() = 0;
};

class ScriptedKeys : public KeySource {
 public:
  explicit ScriptedKeys(std::string keys) : keys_(std::move(keys)) {}
  std::optional<char> readKey() override;

 private:
  std::string keys_;
  std::size_t next_ = 0;
};

// Standard input, as a terminal or as a stream.
class StandardInputKeys : public KeySource {
 public:
  std::optional<char> readKey() override;
};

}  // namespace command
