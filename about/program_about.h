#pragma once
// --help and --version, alike for every program: asked as the first
// argument, answered on standard output with exit status 0, before the
// program opens the terminal or any file. Any other first argument keeps
// its meaning for the program.
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>

#include "mlog_version.h"

namespace about {

// The exit status when argv asks for help or the version (0, or 1 when
// standard output does not take the answer, e.g. /dev/full); nullopt when it
// does not, and the program goes on.
inline std::optional<int> answerAboutRequest(int argc, char** argv, std::string_view program,
                                             std::string_view usage) {
  if (argc < 2) return std::nullopt;
  const std::string_view request = argv[1];
  std::string answer;
  if (request == "--help")
    answer = usage;
  else if (request == "--version")
    answer = std::string(program) + " " + MLOG_VERSION + "\n";
  else
    return std::nullopt;
  const bool written = std::fwrite(answer.data(), 1, answer.size(), stdout) == answer.size();
  if (std::fflush(stdout) == 0 && written) return 0;
  const int error = errno;
  std::fprintf(stderr, "%.*s: cannot write to standard output: %s\n", static_cast<int>(program.size()),
               program.data(), std::strerror(error));
  return 1;
}

}  // namespace about
