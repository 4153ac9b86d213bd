#pragma once
// MD (MKDIR) name: makes a folder on a drive through its volume, and makes
// it last before going on. A folder whose path from the drive's root would
// be longer than DOS reaches (63 characters) is "Unable to create
// directory", as any other that cannot be made.
#include <string_view>

#include "interpreter_state.h"

namespace command {

void makeDirectory(InterpreterState& state, std::string_view rest);

}  // namespace command
