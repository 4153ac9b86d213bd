#pragma once
// The batch interpreter run in the test's own process: a batch file's text
// as DOS keeps it, and one command line run with an interpreter state of its own, with
// its screen text and ERRORLEVEL given back. Header-only, for the binaries
// that link mlog_command (the support libraries do not).
#include <string>
#include <string_view>
#include <vector>

#include "batch_interpreter.h"
#include "console_input.h"
#include "dos_drives.h"
#include "interpreter_state.h"
#include "key_source.h"
#include "teletype.h"

namespace mlogtest {

// "@echo off", then the lines, each ended by CR LF.
inline std::string batchFile(const std::vector<std::string>& lines) {
  std::string text = "@echo off\r\n";
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

struct BatchRun {
  std::string screen;  // all the teletype printed
  int errorLevel = 0;  // at the end
};

// `keys` answer the prompts; `console` is what the device CON gives;
// `breaks` tells of a Ctrl-C outside a key wait.
inline BatchRun runBatchLine(const dos::DriveMap& drives, std::string_view line, std::string keys = {},
                             std::string console = {}, command::BreakRequests* breaks = nullptr) {
  command::Teletype out;
  command::ScriptedKeys answers(std::move(keys));
  command::ScriptedConsoleInput con(std::move(console));
  command::InterpreterState state(drives, out, answers, con);
  state.breaks = breaks;
  int level = command::BatchInterpreter(state).runLine(line);
  return {out.text(), level};
}

}  // namespace mlogtest
