#pragma once
// Runs a program the way a test needs it: in a folder, with changes to the
// fixed environment of child_environment.h, given standard input, its standard output and standard error
// collected apart. Every run is bounded: a program still running at its time
// limit is killed and the run says so, and no file it writes grows past the
// file-size limit. The program leads a session of its own, which ends with
// the Program, and dies with the test process (child_process.h).
#include <sys/types.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "child_environment.h"
#include "program_limits.h"

namespace mlogtest {

struct ProgramOptions {
  std::filesystem::path folder{};  // the working folder; empty: ours
  Environment env{};
  std::string input{};             // standard input, then its end
  std::uint64_t fileSizeLimit = defaultFileSizeLimit;
  std::optional<std::uint64_t> addressSpaceLimit{};  // none: the caller's
  // Run as this user id, with the group id of the same number (root only):
  // for a test that needs the permissions of an ordinary user. The program
  // then runs from a copy in a temporary folder open to everyone, since the
  // build may lie in a home that user may not enter (/root is 0700).
  std::optional<uid_t> user{};
};

struct ProgramRun {
  std::string out, err;
  int exitCode = -1;  // 128 + n when signal n ended it
  bool timedOut = false;
};

class Program {
 public:
  // Starts the program (argv[0] is `path`). Throws std::runtime_error when
  // no process can be made; a program that cannot be run ends with 127.
  Program(std::string path, std::vector<std::string> args, ProgramOptions options = {});
  ~Program();  // kills the program if it still runs, and all it started
  Program(const Program&) = delete;
  Program& operator=(const Program&) = delete;

  pid_t pid() const { return pid_; }

  // Waits for the end, collecting the output, and calls `meanwhile` about
  // every 10 ms; kills the program at `limit`.
  ProgramRun finish(std::chrono::milliseconds limit = std::chrono::seconds(60),
                    const std::function<void()>& meanwhile = {});

 private:
  bool drain(ProgramRun& run);

  pid_t pid_ = -1;
  int out_ = -1, err_ = -1;
  std::filesystem::path copyFolder_{};  // of the copy run as another user
  bool reaped_ = false;
};

// For ProgramOptions::user where permissions must stop the program: as
// root (whom they do not stop) the user nobody, else ourselves.
inline std::optional<uid_t> ordinaryUser() {
  constexpr uid_t nobody = 65534;
  return ::geteuid() == 0 ? std::optional(nobody) : std::nullopt;
}

inline ProgramRun runProgram(const std::string& path, std::vector<std::string> args, ProgramOptions options = {},
                             std::chrono::milliseconds limit = std::chrono::seconds(60)) {
  return Program(path, std::move(args), std::move(options)).finish(limit);
}

}  // namespace mlogtest
