// Which display shows the graphics modes on Windows: MLOG_DISPLAY =
// terminal or png:PATH forces one; otherwise the console when standard
// output is one. This build has no window display.
#include <cstdlib>
#include <string_view>

#include "display_choice.h"
#include "png_display.h"
#include "terminal_display.h"
#include "terminal_key.h"

namespace graphics {

const char* displayChoiceHelp() { return "set MLOG_DISPLAY to terminal (needs a console), or png:FILE.png"; }

std::unique_ptr<Display> openDisplay(int, int, std::string& error) {
  const char* forced = std::getenv("MLOG_DISPLAY");
  const std::string_view choice = forced == nullptr ? "" : forced;
  if (choice.starts_with("png:") && choice.size() > 4) return openPngDisplay(std::string(choice.substr(4)));
  if (choice == "window") {
    error = "MLOG_DISPLAY=window: this Windows build has no window display";
    return nullptr;
  }
  if (!choice.empty() && choice != "terminal") {
    error = "MLOG_DISPLAY=" + std::string(choice) + " is not a display";
    return nullptr;
  }
  if (choice.empty() && !stdoutIsTerminal()) {
    error = "no console on standard output";
    return nullptr;
  }
  return openTerminalDisplay(error);
}

}  // namespace graphics
