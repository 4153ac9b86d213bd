#pragma once
// The arguments after mlogcmd's /C, joined by blanks into the one line DOS
// takes, in code page 437: from the host's own text of the command line (the
// locale's character set on Linux, UTF-16 on Windows). An argument that is
// not all in code page 437 goes as its bytes are.
#include <string>

namespace command {

std::string cp437CommandLine(int argc, char** argv, int first);

}  // namespace command
