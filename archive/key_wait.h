#pragma once
// Waiting for any one key: the trap's messages, "Invalid Entry" and the file
// list all hold the screen until the user presses something.
#include "archive_state.h"

namespace archive {
// Polls until a key comes and returns it; an extended key counts as well.
devices::Key waitForKey(ArchiveState& s);
}  // namespace archive
