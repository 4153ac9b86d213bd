#pragma once
// Start-up and the main loop of mlogarch. Returns the exit code (always 0)
// when the program ends, by Esc at the menu, after a script run, or when
// the error trap ends it.
#include "archive_state.h"

namespace archive {
int runArchive(ArchiveState& s);
}  // namespace archive
