#pragma once
// COPY source[+source...] [target] [/A] [/B]: every matching file in name
// order, each named as it goes when the source has wildcards or is a
// folder, then the count line. Targets are overwritten without asking,
// unless read-only ("Access denied", the file kept as it was); a new one
// takes the source's modification time and permissions, a replaced one
// keeps its own, a joined one takes no permission a part lacks; each is
// replaced whole or not at all. A wildcard target renames by its pattern;
// joined sources make one file. A switch other than /A, /B and /V is
// "Invalid switch - /X", and nothing is copied. A source with no file part
// ("MNTDATA\") stands for all its files, as a folder's name does in DOS. NUL and CON are the devices, never host files.
// ERRORLEVEL is 1 when nothing was copied or any file failed, so a script
// can tell a failed copy from a good one.
#include <string_view>

#include "interpreter_state.h"

namespace command {

void copyCommand(InterpreterState& state, std::string_view rest);

}  // namespace command
