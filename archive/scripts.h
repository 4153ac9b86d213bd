#pragma once
// The backup and restore batch scripts: written at every arrival at the
// menu, run through the command interpreter with the drive letter and the
// file name as their two arguments.
#include "archive_state.h"

namespace archive {
void writeBackupScript(ArchiveState& s);
void writeRestoreScript(ArchiveState& s);
void runBackupScript(ArchiveState& s);
void runRestoreScript(ArchiveState& s);
}  // namespace archive
