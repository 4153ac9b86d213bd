// mlogcmd /C LINE: runs LINE (the arguments after /C joined by blanks) as
// the DOS command interpreter would and exits with the ERRORLEVEL it leaves.
#include <cstdio>
#include <exception>
#include <string>

#include "batch_interpreter.h"
#include "command_line_text.h"
#include "mlogcmd_usage.h"
#include "process_signals.h"
#include "program_about.h"
#include "standard_input_keys.h"
#include "temporary_files.h"

namespace {
void onTheWayOut() noexcept {
  dos::removeTemporaryFilesNow();
  command::leaveLineDrawingNow();
}
}  // namespace

int main(int argc, char** argv) try {
  if (auto status = about::answerAboutRequest(argc, argv, "mlogcmd", command::mlogcmdUsage)) return *status;
  int at = 1;
  while (at < argc && std::string(argv[at]) != "/C" && std::string(argv[at]) != "/c") ++at;
  if (at == argc) {
    std::fprintf(stderr, "usage: mlogcmd /C command line (mlogcmd --help tells more)\n");
    return 1;
  }
  // The line as a shell types it, in the host's own text: into code
  // page 437, as DOS takes it.
  const std::string line = command::cp437CommandLine(argc, argv, at + 1);

  // A signal that ends the program takes the temporary files of a COPY
  // along, and leaves the terminal in its own character set; output into a
  // closed pipe fails quietly, the copies go on.
  command::process_signals::onEnding(onTheWayOut);
  command::Teletype out(command::standardOutputTeletype());
  // In a batch job Ctrl-C asks "Terminate batch job (Y/N)?".
  command::InterruptSignals interrupts;
  command::StandardInputKeys keys(out, &interrupts);
  command::StandardInputText console;
  command::InterpreterState state(dos::DriveMap::fromEnvironment(), out, keys, console);
  state.breaks = &interrupts;
  return command::BatchInterpreter(state).runLine(line);
} catch (const std::exception& e) {
  // Out of memory before a command could tell it, or the like: one line.
  std::fprintf(stderr, "mlogcmd: %s\n", e.what());
  return 1;
}
