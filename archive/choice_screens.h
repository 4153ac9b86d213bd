#pragma once
// The three one-letter choice screens: the backup-or-restore menu and the
// two drive prompts.
#include "archive_state.h"

namespace archive {
void archiveMenu(ArchiveState& s);
void backupDrivePrompt(ArchiveState& s);
void restoreDrivePrompt(ArchiveState& s);
}  // namespace archive
