#include "display_choice.h"

#include <array>
#include <cstdlib>
#include <string_view>

#include "display_module_abi.h"
#include "display_modules.h"
#include "png_display.h"
#include "terminal_display.h"
#include "terminal_session.h"

namespace graphics {
namespace {

std::unique_ptr<Display> open_window_display(int width, int height, std::string& error) {
  void* symbol = display_module_symbol("mlog_display_window.so", "mlog_open_window_display", error);
  if (symbol == nullptr) return nullptr;
  std::array<char, 256> why{};
  Display* display = reinterpret_cast<OpenWindowDisplay>(symbol)(width, height, "MOTORLOG", why.data(), why.size());
  if (display == nullptr) error = why.data();
  return std::unique_ptr<Display>(display);
}

bool display_server_named() {
  for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
    const char* value = std::getenv(name);
    if (value != nullptr && *value != '\0') return true;
  }
  return false;
}

}  // namespace

const char* display_choice_help() {
  return "set MLOG_DISPLAY to window (needs a display server), terminal, or png:FILE.png";
}

std::unique_ptr<Display> open_display(int width, int height, std::string& error) {
  const char* forced = std::getenv("MLOG_DISPLAY");
  const std::string_view choice = forced == nullptr ? "" : forced;
  if (choice == "window") return open_window_display(width, height, error);
  if (choice == "terminal") return open_terminal_display(error);
  if (choice.starts_with("png:") && choice.size() > 4) return open_png_display(std::string(choice.substr(4)));
  if (!choice.empty()) {
    error = "MLOG_DISPLAY=" + std::string(choice) + " is not a display";
    return nullptr;
  }
  if (display_server_named()) {
    if (auto window = open_window_display(width, height, error)) return window;
  }
  if (stdout_is_terminal()) return open_terminal_display(error);
  error = "no display server and no terminal on standard output";
  return nullptr;
}

}  // namespace graphics
