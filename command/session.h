#pragma once
// What one run of the interpreter shares: the drives, the screen, the keys,
// ERRORLEVEL and the echo state.
#include "dos_drives.h"
#include "dos_paths.h"
#include "key_source.h"
#include "teletype.h"

namespace command {

struct Session {
  Session(const console::DriveMap& driveMap, Teletype& teletype, KeySource& keySource)
      : drives(driveMap), paths(drives), out(teletype), keys(keySource) {}

  console::DriveMap drives;
  console::DosPaths paths;
  Teletype& out;
  KeySource& keys;
  int errorLevel = 0;
  bool echo = true;
};

}  // namespace command
