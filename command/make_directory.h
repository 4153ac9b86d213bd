#pragma once
// MD (MKDIR) name: makes a folder on a drive through its volume, and makes
// it last before going on.
#include <string_view>

#include "interpreter_state.h"

namespace command {

void makeDirectory(InterpreterState& state, std::string_view rest);

}  // namespace command
