/*
 * Turns the environment into one open display, or a null pointer and a reason. A forced choice is
 * final: when it fails, no other display is tried. Without one, the window comes first and the
 * terminal after it, and the window itself is reached in two steps, a probe of the display server
 * and then a call into a module loaded at run time.
 */
#include "display_choice.h"

#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "display_module_abi.h"
#include "display_modules.h"
#include "display_server_probe.h"
#include "png_display.h"
#include "terminal_display.h"
#include "terminal_key.h"

namespace graphics {
namespace {

using std::chrono::milliseconds;

// A display server that answers at all answers the opening of a connection
// at once; the choice on its own waits little before it goes on to the
// terminal, a window the user asked for waits longer.
constexpr milliseconds quick_answer{400};
constexpr milliseconds patient_answer{5000};

// The probe runs before the module is loaded, so a dead server costs at most a wait and never the
// loading of the window's libraries.
std::unique_ptr<Display> openWindowDisplay(int width, int height, milliseconds patience, std::string& error) {
  if (!displayServerAnswers(patience, error)) return nullptr;
  void* symbol = displayModuleSymbol("mlog_display_window.so", "mlog_open_window_display", error);
  if (symbol == nullptr) return nullptr;
  std::array<char, 256> why{};
  // The buffer starts zeroed, so it reads as an empty string if the module writes nothing.
  Display* display = reinterpret_cast<OpenWindowDisplay>(symbol)(width, height, "MOTORLOG", why.data(), why.size());
  if (display == nullptr) error = why.data();
  return std::unique_ptr<Display>(display);
}

}  // namespace

const char* displayChoiceHelp() {
  return "set MLOG_DISPLAY to window (needs a display server), terminal, or png:FILE.png";
}

std::unique_ptr<Display> openDisplay(int width, int height, std::string& error) {
  const char* forced = std::getenv("MLOG_DISPLAY");
  // Unset and empty are the same here: both lead to the automatic choice.
  const std::string_view choice = forced == nullptr ? "" : forced;
  if (choice == "window") {
    auto window = openWindowDisplay(width, height, patient_answer, error);
    if (!window) error = "MLOG_DISPLAY=window: " + error;
    return window;
  }
  if (choice == "terminal") return openTerminalDisplay(error);
  // A bare "png:" has size 4 and no file name, so it falls through to the "is not a display"
  // message.
  if (choice.starts_with("png:") && choice.size() > 4) return openPngDisplay(std::string(choice.substr(4)));
  if (!choice.empty()) {
    error = "MLOG_DISPLAY=" + std::string(choice) + " is not a display";
    return nullptr;
  }
  if (!displayServerNamed()) {
    if (stdoutIsTerminal()) return openTerminalDisplay(error);
    error = "no display server and no terminal on standard output";
    return nullptr;
  }
  // Kept apart from error, so that a failed window leaves no reason there when the terminal takes
  // over.
  std::string no_window;
  if (auto window = openWindowDisplay(width, height, quick_answer, no_window)) return window;
  if (!stdoutIsTerminal()) {
    error = no_window + ", and no terminal on standard output";
    return nullptr;
  }
  std::fprintf(stderr, "%s: no window: %s; drawing in the terminal instead\n", program_invocation_short_name,
               no_window.c_str());
  return openTerminalDisplay(error);
}

}  // namespace graphics
