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
    screen_.flush();
    try {
      // Ctrl-C still interrupts, as it does DOS's batch files.
      terminal::Tty tty(STDIN_FILENO, STDOUT_FILENO);
      tty.hold(terminal::InputMode::keysWithSignals, "", "");
      std::optional<devices::Key> key = reader_.read(tty, [&] { screen_.showLineAgain(); });
      if (!key) return std::nullopt;
      return (*key)[0];
    } catch (const std::runtime_error&) {
      return StandardInputText().readChar();  // a terminal whose modes cannot be read
    }
  }
  // Piped answers may stand one to a line: the line ends are no keys.
  for (;;) {
    std::optional<char> key = StandardInputText().readChar();
    if (!key || (*key != '\n' && *key != '\r')) return key;
  }
}

}  // namespace command
