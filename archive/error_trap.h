#pragma once
// The single error trap: every error a console or file operation raises
// comes here, and the trap decides to retry, go on, or end the program.
#include "archive_state.h"
#include "error_dispatch.h"

namespace archive {
console::Resume errorTrap(ArchiveState& s);
}  // namespace archive
