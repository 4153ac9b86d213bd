// The keyboard as the terminal owner (tty.h) reads it.
#include "standard_input_keys.h"

#include <unistd.h>

#include <stdexcept>

#include "key_reader.h"
#include "standard_input.h"
#include "teletype.h"
#include "tty.h"

namespace command {

struct StandardInputKeys::Keyboard {
  terminal::KeyReader reader;
};

StandardInputKeys::StandardInputKeys(Teletype& screen, BreakRequests* breaks)
    : screen_(screen), breaks_(breaks), keyboard_(std::make_unique<Keyboard>()) {}

StandardInputKeys::~StandardInputKeys() = default;

std::optional<char> StandardInputKeys::readKey() {
  if (::isatty(STDIN_FILENO)) {
    try {
      // Outside a batch job Ctrl-C still interrupts the program.
      terminal::Tty tty(STDIN_FILENO, STDOUT_FILENO);
      tty.hold(breakAsKey_ ? terminal::InputMode::keys : terminal::InputMode::keysWithSignals, "", "");
      screen_.flush();  // what asks for the key, now that a key is read as one
      // Typed before the hold made it a key, Ctrl-C came as the signal.
      if (breakAsKey_ && breaks_ && breaks_->take()) return breakKey;
      std::optional<devices::Key> key = keyboard_->reader.read(tty, [&] { screen_.showLineAgain(); });
      if (!key) return std::nullopt;
      return (*key)[0];
    } catch (const std::runtime_error&) {
      screen_.flush();
      return readStandardInputByte();  // a terminal whose modes cannot be read
    }
  }
  screen_.flush();
  return nextPipedKey();
}

}  // namespace command
