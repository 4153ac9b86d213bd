#pragma once
// ECHO, PAUSE and CLS: what the internal commands that only talk to the
// console show.
#include <string_view>

#include "interpreter_state.h"

namespace command {

// `rest` is all that follows the name ECHO. As COMMAND.COM does, the text
// starts at the second character after the name, so "echo     five"
// keeps four blanks and "echo.", "echo:", "echo/" show what follows.
void echoCommand(InterpreterState& state, std::string_view rest);
// With `breakAsks` (in a batch job) a Ctrl-C that ends the wait shows "^C",
// as DOS echoes it, and gives true for the batch to ask about.
bool pauseCommand(InterpreterState& state, bool breakAsks);
void clearScreenCommand(InterpreterState& state);

}  // namespace command
