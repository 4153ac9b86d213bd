// The terminal display: the screen drawn into the terminal's alternate
// screen, as a picture by the chafa module where the terminal shows pixels
// (kitty, iTerm2, sixels), else in character cells; the terminal's own
// screen comes back after.
#pragma once

#include <memory>
#include <string>

#include "display.h"

namespace graphics {

std::unique_ptr<Display> openTerminalDisplay(std::string& error);

}  // namespace graphics
