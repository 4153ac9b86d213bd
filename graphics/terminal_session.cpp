#include "terminal_session.h"

#include <unistd.h>

#include <optional>
#include <stdexcept>

#include "key_reader.h"
#include "tty.h"

namespace graphics {
namespace {

std::optional<terminal::Tty>& screenTty() {
  static std::optional<terminal::Tty> tty;
  return tty;
}

}  // namespace

bool stdinIsTerminal() { return ::isatty(STDIN_FILENO) == 1; }
bool stdoutIsTerminal() { return ::isatty(STDOUT_FILENO) == 1; }

void waitForTerminalKey(const std::function<void()>& redraw) {
  if (!stdinIsTerminal()) return;
  terminal::KeyReader reader;
  std::optional<terminal::Tty>& screen = screenTty();
  if (screen && screen->holding()) {
    reader.read(*screen, redraw);
    return;
  }
  try {  // the picture is elsewhere (a PNG file): the terminal for the key only
    terminal::Tty tty(STDIN_FILENO, STDOUT_FILENO);
    tty.hold(terminal::InputMode::keys, "", "");
    reader.read(tty);
  } catch (const std::runtime_error&) {
    // a terminal whose modes cannot be read: no key to wait for
  }
}

void enterTerminalScreen(std::string_view enter, std::string_view leave) {
  std::optional<terminal::Tty>& screen = screenTty();
  if (!screen) screen.emplace(STDIN_FILENO, STDOUT_FILENO);
  screen->hold(terminal::InputMode::keys, enter, leave);
}

void leaveTerminalScreen() {
  if (std::optional<terminal::Tty>& screen = screenTty()) screen->release();
}

}  // namespace graphics
