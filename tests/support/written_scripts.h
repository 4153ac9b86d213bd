#pragma once
// mlogback.bat and mlogrest.bat exactly as mlogarch writes them, written
// into a folder through mlogarch's own script writers.
#include <filesystem>

#include "archive_state.h"
#include "dos_drives.h"
#include "dos_services.h"
#include "scripts.h"
#include "test_console.h"

namespace mlogtest {

inline void writeScripts(const std::filesystem::path& folder) {
  TestConsole console;
  console::DosServices dos(console.con, dos::DriveMap("", "", folder));
  archive::ArchiveState state(console.con, dos);
  archive::writeBackupScript(state);
  archive::writeRestoreScript(state);
}

}  // namespace mlogtest
