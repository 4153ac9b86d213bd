#include "key_source.h"

#include <unistd.h>

#include <stdexcept>

#include "console_input.h"
#include "teletype.h"
#include "tty.h"

namespace command {

std::optional<char> ScriptedKeys::readKey() {
  while (next_ < keys_.size() && (keys_[next_] == '\n' || keys_[next_] == '\r')) ++next_;
  if (next_ >= keys_.size()) return std::nullopt;
  return keys_[next_++];
}

std::optional<char> StandardInputKeys::readKey() {
  if (::isatty(STDIN_FILENO)) {
    try {
      // Outside a batch job Ctrl-C still interrupts the program.
      terminal::Tty tty(STDIN_FILENO, STDOUT_FILENO);
      tty.hold(breakAsKey_ ? terminal::InputMode::keys : terminal::InputMode::keysWithSignals, "", "");
      screen_.flush();  // what asks for the key, now that a key is read as one
      // Typed before the hold made it a key, Ctrl-C came as the signal.
      if (breakAsKey_ && breaks_ && breaks_->take()) return breakKey;
      std::optional<devices::Key> key = reader_.read(tty, [&] { screen_.showLineAgain(); });
      if (!key) return std::nullopt;
      return (*key)[0];
    } catch (const std::runtime_error&) {
      screen_.flush();
      return StandardInputText().readChar();  // a terminal whose modes cannot be read
    }
  }
  screen_.flush();
  // Piped answers may stand one to a line: the line ends are no keys.
  for (;;) {
    std::optional<char> key = StandardInputText().readChar();
    if (!key || (*key != '\n' && *key != '\r')) return key;
  }
}

}  // namespace command
