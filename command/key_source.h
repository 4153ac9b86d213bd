#pragma once
// Where the interpreter's answers come from: the terminal when standard
// input is one (held by the terminal owner for the read only, given back
// after), else the bytes of standard input, where line ends are skipped so
// that answers can stand one to a line. The end of input is no key, so
// nothing ever waits on a closed pipe.
#include <optional>
#include <string>

#include "batch_break.h"
#include "key_reader.h"

namespace command {

class Teletype;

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

// Standard input, as a terminal or as a stream. After a stop in the middle
// of a key wait, the screen's unfinished line (the question) is shown again.
class StandardInputKeys : public KeySource {
 public:
  // `breaks`, if given, notes the Ctrl-C typed just before a key wait,
  // while the terminal still made it the interrupt signal: the wait then
  // gives breakKey at once.
  explicit StandardInputKeys(Teletype& screen, BreakRequests* breaks = nullptr) : screen_(screen), breaks_(breaks) {}
  std::optional<char> readKey() override;

 private:
  Teletype& screen_;
  BreakRequests* breaks_;
  terminal::KeyReader reader_;
};

}  // namespace command
