#pragma once
// CD (CHDIR): with no folder named, shows a drive's current directory
// ("CD" the current drive's, "CD A:" drive A's); with one, makes it the
// current directory of its drive, from which that drive's relative paths
// start. The current drive stays C:.
#include <string_view>

#include "interpreter_state.h"

namespace command {

void changeDirectory(InterpreterState& state, std::string_view rest);

}  // namespace command
