#include "key_source.h"

#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "teletype.h"
#include "tty.h"

namespace command {

std::optional<char> ScriptedKeys::readKey() {
  while (next_ < keys_.size() && (keys_[next_] == '\n' || keys_[next_] == '\r')) ++next_;
  if (next_ >= keys_.size()) return std::nullopt;
  return keys_[next_++];
}

namespace {

std::optional<char> readByte() {
  for (;;) {
    char c = 0;
    ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n == 1) return c;
    if (n < 0 && errno == EINTR) continue;
    return std::nullopt;
  }
}

}  // namespace

std::optional<char> StandardInputKeys::readKey() {
  if (::isatty(STDIN_FILENO)) {
    screen_.flush();
    try {
      // Ctrl-C still interrupts, as it does DOS's batch files.
      terminal::Tty tty(STDIN_FILENO, STDOUT_FILENO);
      tty.hold(terminal::InputMode::keysWithSignals, "", "");
      std::optional<console::Key> key = reader_.read(tty, [&] { screen_.showLineAgain(); });
      if (!key) return std::nullopt;
      return (*key)[0];
    } catch (const std::runtime_error&) {
      return readByte();  // a terminal whose modes cannot be read
    }
  }
  // Piped answers may stand one to a line: the line ends are no keys.
  for (;;) {
    std::optional<char> key = readByte();
    if (!key || (*key != '\n' && *key != '\r')) return key;
  }
}

}  // namespace command
