#pragma once
// What one run of the interpreter shares: the drives, the screen, the keys
// that answer its prompts, the text of the device CON, ERRORLEVEL, the
// echo state, and where a Ctrl-C outside a key wait is noted.
#include "batch_break.h"
#include "console_input.h"
#include "dos_drives.h"
#include "dos_paths.h"
#include "key_source.h"
#include "teletype.h"

namespace command {

struct InterpreterState {
  // CON gives nothing: for a run whose standard input is not the console.
  InterpreterState(const dos::DriveMap& driveMap, Teletype& teletype, KeySource& keySource)
      : InterpreterState(driveMap, teletype, keySource, noConsoleText_) {}
  InterpreterState(const dos::DriveMap& driveMap, Teletype& teletype, KeySource& keySource, ConsoleInput& console)
      : drives(driveMap), paths(drives), out(teletype), keys(keySource), con(console) {}

  dos::DriveMap drives;
  dos::DosPaths paths;
  Teletype& out;
  KeySource& keys;
  ConsoleInput& con;
  int errorLevel = 0;
  bool echo = true;
  BreakRequests* breaks = nullptr;  // none: only the Ctrl-C typed at a key wait

 private:
  ScriptedConsoleInput noConsoleText_;
};

}  // namespace command
