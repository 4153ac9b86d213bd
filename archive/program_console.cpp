// mlogarch's console on a terminal: the terminal backend on the main
// screen, so that what mlogarch shows last stays there, as under DOS (the
// menu after Esc, "Diskette not formatted !" after its key).
#include "program_console.h"

#include "terminal_backend.h"

namespace archive {

namespace {

class TerminalConsole : public ProgramConsole {
 public:
  TerminalConsole() : terminal_(terminal::ScreenBuffer::main) {}
  devices::Keyboard& keyboard() override { return terminal_.keyboard(); }
  devices::Speaker& speaker() override { return terminal_.speaker(); }
  devices::Display& display() override { return terminal_.display(); }

 private:
  terminal::TerminalBackend terminal_;
};

}  // namespace

const std::string_view programConsoleName = "terminal";

std::unique_ptr<ProgramConsole> openProgramConsole() { return std::make_unique<TerminalConsole>(); }

}  // namespace archive
