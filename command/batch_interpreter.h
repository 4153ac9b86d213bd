#pragma once
// Runs a command line as the DOS command interpreter does: one internal
// command, or a batch file with its parameters, line by line, until its end,
// an Abort, a GOTO to a missing label, or Y to "Terminate batch job (Y/N)?"
// after a Ctrl-C. A batch file named inside a batch file takes its place,
// as in DOS; CALL runs one with parameters of its own and comes back. The
// internal commands are a table of names and handlers; any other word
// names a batch file, or is "Bad command or file name".
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "batch_file.h"
#include "dos_paths.h"
#include "interpreter_state.h"

namespace command {

class BatchInterpreter {
 public:
  explicit BatchInterpreter(InterpreterState& state) : s_(state) {}

  // Returns ERRORLEVEL as it stands at the end.
  int runLine(std::string_view line);

 private:
  enum class Flow { next, jump };
  // A batch file being run: where it is read, and %0 to %9.
  struct BatchLevel {
    BatchFile file;
    std::vector<std::string> parameters;
  };
  struct InternalCommand {
    std::string_view name;
    Flow (BatchInterpreter::*run)(std::string_view rest);
  };
  static const InternalCommand internalCommands[];

  Flow execute(std::string_view text);
  void runBatch();
  void runBatchLine(std::string_view line);
  bool findLabel(BatchFile& file);
  void showPrompt();
  void askTerminate();
  void endBatchJob();
  std::optional<BatchLevel> batchNamed(std::string_view word, std::string_view rest);

  Flow changeFolder(std::string_view rest);
  Flow clearScreen(std::string_view rest);
  Flow copy(std::string_view rest);
  Flow echo(std::string_view rest);
  Flow gotoLabel(std::string_view rest);
  Flow ifThen(std::string_view rest);
  Flow makeFolder(std::string_view rest);
  Flow pause(std::string_view rest);
  Flow remark(std::string_view rest);
  Flow callCommand(std::string_view rest);
  Flow runBatchNamed(std::string_view word, std::string_view rest);

  InterpreterState& s_;
  std::string label_;
  // The batch files being run, the one CALLed last at the back; a batch
  // file named without CALL takes the place of the one that names it.
  std::vector<BatchLevel> batches_;
};

}  // namespace command
