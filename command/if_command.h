#pragma once
// IF [NOT] EXIST name | ERRORLEVEL n | string1==string2, then a command.
#include <optional>
#include <string_view>

#include "interpreter_state.h"

namespace command {

// The command to run when the condition holds; nothing when it does not,
// or after "Syntax error".
std::optional<std::string_view> ifCommand(InterpreterState& state, std::string_view rest);

// IF EXIST: a regular file matches the name (wildcards allowed). A device
// name (NUL, CON, ...) exists in every folder that exists.
bool fileExists(InterpreterState& state, std::string_view name);

}  // namespace command
