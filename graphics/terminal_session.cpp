#include "terminal_session.h"

#include <unistd.h>

#include <optional>
#include <stdexcept>

#include "key_reader.h"
#include "tty.h"

namespace graphics {
namespace {

std::optional<terminal::Tty>& screen_tty() {
  static std::optional<terminal::Tty> tty;
  return tty;
}

}  // namespace

bool stdin_is_terminal() { return ::isatty(STDIN_FILENO) == 1; }
bool stdout_is_terminal() { return ::isatty(STDOUT_FILENO) == 1; }

void wait_for_terminal_key(const std::function<void()>& redraw) {
  if (!stdin_is_terminal()) return;
  terminal::KeyReader reader;
  std::optional<terminal::Tty>& screen = screen_tty();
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

void enter_terminal_screen(std::string_view enter, std::string_view leave) {
  std::optional<terminal::Tty>& screen = screen_tty();
  if (!screen) screen.emplace(STDIN_FILENO, STDOUT_FILENO);
  screen->hold(terminal::InputMode::keys, enter, leave);
}

void leave_terminal_screen() {
  if (std::optional<terminal::Tty>& screen = screen_tty()) screen->release();
}

}  // namespace graphics
