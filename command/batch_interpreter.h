#pragma once
// Runs a command line as the DOS command interpreter does: one internal
// command, or a batch file with its parameters, line by line, until its end,
// an Abort, or a GOTO to a missing label. A batch file named inside a batch
// file takes its place, as in DOS.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "session.h"

namespace command {

class BatchInterpreter {
 public:
  explicit BatchInterpreter(Session& session) : s_(session) {}

  // Returns ERRORLEVEL as it stands at the end.
  int runLine(std::string_view line);

 private:
  enum class Flow { next, jump, chain };
  struct BatchCall {
    std::string path;
    std::vector<std::string> parameters;
  };

  Flow execute(std::string_view text);
  void runBatch();
  Flow echo(std::string_view rest);
  Flow ifCommand(std::string_view rest);
  Flow makeDirectory(std::string_view rest);
  Flow pause();
  Flow callBatch(std::string_view word, std::string_view rest);
  bool fileExists(const std::string& name);
  std::string prompt() const;

  Session& s_;
  bool inBatch_ = false;
  std::string label_;
  std::optional<BatchCall> chain_;
};

}  // namespace command
