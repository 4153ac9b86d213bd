#pragma once
// What one run of the interpreter shares: the drives, the screen, the keys,
// ERRORLEVEL and the echo state.
#include "dos_drives.h"
#include "dos_paths.h"
#include "key_source.h"
#include "teletype.h"

namespace command {

struct Session {
  Session(const dos::DriveMap& driveMap, Teletype& teletype, KeySource& keySource)
      : drives(driveMap), paths(drives), out(teletype), keys(keySource) {}

  dos::DriveMap drives;
  dos::DosPaths paths;
  Teletype& out;
  KeySource& keys;
  int errorLevel = 0;
  bool echo = true;
};

}  // namespace command
