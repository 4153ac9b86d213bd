// Which display shows the graphics modes: MLOG_DISPLAY = window, terminal or
// png:PATH forces one; otherwise a window when a display server answers,
// else the terminal when standard output is one. A display server that is
// named but does not answer, or one SDL can show nothing on, leaves the
// choice to the terminal with a note on standard error.
#pragma once

#include <memory>
#include <string>

#include "display.h"

namespace graphics {

// A display for the screen of a mode of width x height pixels; nullptr with
// the reason in error when no display can be had.
std::unique_ptr<Display> openDisplay(int width, int height, std::string& error);

// How a user chooses a display, for the message when none can be had.
const char* displayChoiceHelp();

}  // namespace graphics
