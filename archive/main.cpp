// mlogarch: backs up and restores the MOTORLOG data files, full screen in
// the terminal (or the Windows console) it is started from.
#include <exception>
#include <iostream>
#include <memory>
#include <string>

#include "archive_program.h"
#include "archive_state.h"
#include "dos_services.h"
#include "error_dispatch.h"
#include "mlogarch_usage.h"
#include "program_about.h"
#include "program_console.h"
#include "text_console.h"

namespace {

// Runs the program; `reason` is why the error trap ended it, if it did.
int runInTerminal(archive::ProgramConsole& terminal, std::string& reason) {
  console::ErrorDispatch errors;
  console::TextConsole con(terminal.keyboard(), terminal.speaker(), terminal.display(), errors);
  console::DosServices dos(con);
  archive::ArchiveState state(con, dos);
  const int code = archive::runArchive(state);
  reason = errors.endReason();
  return code;
}

}  // namespace

int main(int argc, char** argv) {
  if (auto status = about::answerAboutRequest(argc, argv, "mlogarch", archive::mlogarchUsage)) return *status;
  std::unique_ptr<archive::ProgramConsole> terminal;
  try {
    terminal = archive::openProgramConsole();
  } catch (const std::exception& e) {
    // Nothing has run: a failure status, so that a calling script sees it.
    std::cerr << "mlogarch: cannot use the " << archive::programConsoleName << ": " << e.what() << '\n';
    return 1;
  }
  std::string reason;
  int code = 0;
  try {
    code = runInTerminal(*terminal, reason);
  } catch (const std::exception& e) {
    terminal.reset();  // the message goes to the restored terminal
    std::cerr << "mlogarch: " << e.what() << '\n';
    return 1;
  }
  // Under what the screen shows, which stays: the fault the program could
  // not get past, in the host's words.
  terminal.reset();
  if (!reason.empty()) std::cerr << "mlogarch: " << reason << '\n';
  return code;
}
