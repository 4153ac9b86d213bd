// Which display shows the graphics modes: MLOG_DISPLAY = window, terminal or
// png:PATH forces one; otherwise a window when a display server answers,
// else the terminal when standard output is one.
#pragma once

#include <memory>
#include <string>

#include "display.h"

namespace graphics {

// nullptr with the reason in error when no display can be had.
std::unique_ptr<Display> open_display(int width, int height, std::string& error);

// How a user chooses a display, for the message when none can be had.
const char* display_choice_help();

}  // namespace graphics
