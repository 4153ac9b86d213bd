#pragma once
// Where the interpreter's answers come from: scripted keys for the tests,
// the keyboard or standard input for the program (standard_input_keys.h).
// The end of input is no key, so nothing ever waits on a closed pipe.
#include <optional>
#include <string>

namespace command {

// Ctrl-C (or Ctrl-Break) typed at a key wait, while a batch job runs.
inline constexpr char breakKey = '\x03';

class KeySource {
 public:
  virtual ~KeySource() = default;
  // One key: its character, NUL for an extended key (as DOS reads it); its
  // whole escape sequence is read. Nothing at the end of input.
  virtual std::optional<char> readKey() = 0;
  // On while a batch job runs: Ctrl-C at a key wait is then the key
  // breakKey, for the batch to ask about; off, it is the terminal's
  // interrupt.
  void breakAsKey(bool on) { breakAsKey_ = on; }

 protected:
  bool breakAsKey_ = false;
};

class ScriptedKeys : public KeySource {
 public:
  explicit ScriptedKeys(std::string keys) : keys_(std::move(keys)) {}
  std::optional<char> readKey() override;

 private:
  std::string keys_;
  std::size_t next_ = 0;
};

// Answers piped to standard input may stand one to a line: its next byte
// that is no line end.
std::optional<char> nextPipedKey();

}  // namespace command
