#pragma once
// mlogback.bat and mlogrest.bat exactly as mlogarch writes them, written
// into a folder through mlogarch's own script writers.
#include <filesystem>

#include "dos_drives.h"
#include "scripts.h"
#include "test_backend.h"

namespace testing_support {

inline void writeScripts(const std::filesystem::path& folder) {
  console::ScriptedKeyboard keyboard;
  console::RecordingSpeaker speaker;
  console::NullDisplay display;
  console::ErrorDispatch errors;
  console::TextConsole con{keyboard, speaker, display, errors};
  console::DosServices dos(con, dos::DriveMap("", "", folder));
  archive::ArchiveState state(con, dos);
  archive::writeBackupScript(state);
  archive::writeRestoreScript(state);
}

}  // namespace testing_support
