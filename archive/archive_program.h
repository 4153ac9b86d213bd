#pragma once
// Start-up and the main loop of mlogarch. Returns the exit code (always 0)
// when the program ends, by Esc at the menu, after a script run, or when
// the error trap ends it; then the trap is no longer installed (its
// endReason() tells why it ended the program) and no file is open.
#include "archive_state.h"

namespace archive {
int runArchive(ArchiveState& s);
}  // namespace archive
