#pragma once
// ECHO, PAUSE and CLS: what the internal commands that only talk to the
// console show.
#include <string_view>

#include "session.h"

namespace command {

// `rest` is all that follows the name ECHO. As COMMAND.COM does, the text
// starts at the second character after the name, so "echo     five"
// keeps four blanks and "echo.", "echo:", "echo/" show what follows.
void echoCommand(Session& session, std::string_view rest);
void pauseCommand(Session& session);
void clearScreenCommand(Session& session);

}  // namespace command
