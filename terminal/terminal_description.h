#pragma once
// TERM, COLORTERM and the terminal's description, read once a process:
// mlogarch's backend, mlogbar's terminal display and mlogcmd's screen all
// take their sequences from here. Where a built-in description stood in for
// a missing entry (terminal_families.h), its note goes to standard error
// when the program ends, after its session, as "program: note"; the
// programs it runs (mlogarch's mlogcmd) leave it to it.
#include "terminal_capabilities.h"

namespace terminal {

// Throws UnusableTerminal as readCapabilities does, on every call.
// `virtualConsole`: the Linux virtual console, with its 16 colours.
TerminalCapabilities processCapabilities(bool virtualConsole = false);

}  // namespace terminal
