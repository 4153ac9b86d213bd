// The terminal display: the screen drawn into the terminal's alternate
// screen by the chafa module; the terminal's own screen comes back after.
#pragma once

#include <memory>
#include <string>

#include "display.h"

namespace graphics {

std::unique_ptr<Display> open_terminal_display(std::string& error);

}  // namespace graphics
