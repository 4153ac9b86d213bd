// The terminal display: the screen drawn into the terminal's alternate
// screen, as a picture by the chafa module where the terminal shows pixels
// (kitty, iTerm2, sixels: by the environment's names where they are
// certain, else by the terminal's answers, graphics_query.h), else in
// character cells; the terminal's own screen comes back after.
#pragma once

#include <memory>
#include <string>

#include "display.h"

namespace graphics {

std::unique_ptr<Display> openTerminalDisplay(std::string& error);

// What clears the terminal of standard output (terminfo clear); nothing
// for a file or a pipe.
std::string terminalClearScreen();

}  // namespace graphics
