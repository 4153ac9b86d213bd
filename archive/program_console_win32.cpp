// mlogarch's console on Windows: the console backend (console_backend.h)
// on the process's console, its 80x25 buffer set for the session.
#include "console_backend.h"
#include "program_console.h"

namespace archive {

namespace {

class WindowsConsole : public ProgramConsole {
 public:
  WindowsConsole() : keyboard_(state_.input()), display_(state_) {}
  devices::Keyboard& keyboard() override { return keyboard_; }
  devices::Speaker& speaker() override { return speaker_; }
  devices::Display& display() override { return display_; }

 private:
  windows_console::ConsoleState state_;
  windows_console::ConsoleKeyboard keyboard_;
  windows_console::ConsoleDisplay display_;
  windows_console::ConsoleSpeaker speaker_;
};

}  // namespace

const std::string_view programConsoleName = "console";

std::unique_ptr<ProgramConsole> openProgramConsole() { return std::make_unique<WindowsConsole>(); }

}  // namespace archive
