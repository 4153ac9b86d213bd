#pragma once
// Starts the command interpreter on one command line and waits for it: the
// program is started directly with the two arguments "/C" and the line, no
// shell in between, so nothing typed into a field can start another
// program or redirect output.
#include <string>
#include <string_view>

namespace dos {

// Longer command lines raise error 5 instead of being cut, which could
// change what they mean.
inline constexpr std::size_t maxCommandLine = 124;

// COMSPEC when set, else mlogcmd in the folder of the running program.
std::string commandInterpreterPath();

// Returns the interpreter's exit status. Throws DosError 7 when there is no
// memory to start it, 5 when it cannot be started otherwise (a HostError
// with the host's reason). SIGINT and
// SIGQUIT are ignored while it runs, as system() does.
int runCommandInterpreter(const std::string& program, std::string_view commandLine);

}  // namespace dos
