#include "terminal_key.h"

#include <unistd.h>

#include <stdexcept>

#include "key_reader.h"
#include "tty.h"
#include "write_all.h"

namespace graphics {

bool stdinIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }
bool stdoutIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

void waitForTerminalKey(std::string_view prompt) {
  if (!stdinIsTerminal()) return;
  terminal::KeyReader reader;
  try {
    terminal::Tty tty(STDIN_FILENO, STDOUT_FILENO);
    tty.hold(terminal::InputMode::keys, "", "");
    terminal::writeAll(STDERR_FILENO, prompt);
    reader.read(tty);
  } catch (const std::runtime_error&) {
    // a terminal whose modes cannot be read: no key to wait for
  }
}

}  // namespace graphics
