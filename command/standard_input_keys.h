#pragma once
// The program's keys: the keyboard when standard input is a terminal or a
// console (held for the read only, given back after), else the bytes of
// standard input, where line ends are skipped so that answers can stand one
// to a line. After a stop in the middle of a key wait, the screen's
// unfinished line (the question) is shown again.
#include <memory>
#include <optional>

#include "batch_break.h"
#include "key_source.h"

namespace command {

class Teletype;

class StandardInputKeys : public KeySource {
 public:
  // `breaks`, if given, notes the Ctrl-C typed just before a key wait,
  // while it was still the interrupt: the wait then gives breakKey at once.
  explicit StandardInputKeys(Teletype& screen, BreakRequests* breaks = nullptr);
  ~StandardInputKeys() override;
  std::optional<char> readKey() override;

 private:
  struct Keyboard;  // the platform's, with what it keeps between keys

  Teletype& screen_;
  BreakRequests* breaks_;
  std::unique_ptr<Keyboard> keyboard_;
};

}  // namespace command
