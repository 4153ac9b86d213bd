// mlogcmd /C LINE: runs LINE (the arguments after /C joined by blanks) as
// the DOS command interpreter would and exits with the ERRORLEVEL it leaves.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <string>

#include "batch_interpreter.h"
#include "temporary_files.h"

namespace {

// STAND-IN until the terminal's owner handles the signals that end the
// program: on INT, TERM and HUP the hidden temporary files of a COPY are
// removed, then the signal ends the program as it would have. Moves into
// the terminal owner's handler as one call, dos::removeTemporaryFilesNow(),
// before it restores the default and raises the signal again.
void removeTemporaryFilesOnEndingSignals() {
  struct sigaction action {};
  action.sa_handler = [](int signal) {
    dos::removeTemporaryFilesNow();
    ::signal(signal, SIG_DFL);
    ::raise(signal);
  };
  sigemptyset(&action.sa_mask);
  for (int signal : {SIGINT, SIGTERM, SIGHUP}) ::sigaction(signal, &action, nullptr);
}

}  // namespace

int main(int argc, char** argv) {
  int at = 1;
  while (at < argc && std::string(argv[at]) != "/C" && std::string(argv[at]) != "/c") ++at;
  if (at == argc) {
    std::fprintf(stderr, "usage: mlogcmd /C command line\n");
    return 1;
  }
  std::string line;
  for (int i = at + 1; i < argc; ++i) line += (i > at + 1 ? " " : "") + std::string(argv[i]);

  ::signal(SIGPIPE, SIG_IGN);
  removeTemporaryFilesOnEndingSignals();
  command::Teletype out(STDOUT_FILENO);
  command::StandardInputKeys keys;
  command::StandardInputText console;
  command::Session session(dos::DriveMap::fromEnvironment(), out, keys, console);
  return command::BatchInterpreter(session).runLine(line);
}
