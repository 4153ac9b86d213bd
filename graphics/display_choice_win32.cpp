// Which display shows the graphics modes on Windows: MLOG_DISPLAY = window,
// terminal (the console) or png:PATH forces one; otherwise a window, and
// where none can be had the console when standard output is one, with a
// note on standard error.
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "display_choice.h"
#include "png_display.h"
#include "terminal_display.h"
#include "terminal_key.h"
#include "window_display_win32.h"

namespace graphics {

const char* displayChoiceHelp() { return "set MLOG_DISPLAY to window, terminal (needs a console), or png:FILE.png"; }

std::unique_ptr<Display> openDisplay(int width, int, std::string& error) {
  const char* forced = std::getenv("MLOG_DISPLAY");
  const std::string_view choice = forced == nullptr ? "" : forced;
  if (choice.starts_with("png:") && choice.size() > 4) return openPngDisplay(std::string(choice.substr(4)));
  if (choice == "window") {
    auto window = openWindowDisplay(width, error);
    if (!window) error = "MLOG_DISPLAY=window: " + error;
    return window;
  }
  if (choice == "terminal") return openTerminalDisplay(error);
  if (!choice.empty()) {
    error = "MLOG_DISPLAY=" + std::string(choice) + " is not a display";
    return nullptr;
  }
  std::string no_window;
  if (auto window = openWindowDisplay(width, no_window)) return window;
  if (!stdoutIsTerminal()) {
    error = no_window + ", and no console on standard output";
    return nullptr;
  }
  std::fprintf(stderr, "%s: %s; drawing in the console instead\n", program_invocation_short_name, no_window.c_str());
  return openTerminalDisplay(error);
}

}  // namespace graphics
