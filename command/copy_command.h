#pragma once
// COPY source[+source...] [target] [/A] [/B]: every matching file in name
// order, each named as it goes when the source has wildcards or is a
// folder, then the count line. Targets are overwritten without asking,
// keep the source's modification time and permissions, and are replaced
// whole or not at all; a wildcard target renames by its pattern; joined
// sources make one file. NUL and CON are the devices, never host files.
// ERRORLEVEL is 1 when nothing was copied or any file failed, so a script
// can tell a failed copy from a good one.
#include <string_view>

#include "interpreter_state.h"

namespace command {

void copyCommand(InterpreterState& state, std::string_view rest);

}  // namespace command
