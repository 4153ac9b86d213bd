// Whether a display server answers where DISPLAY (X11) or WAYLAND_DISPLAY
// points. Asked before SDL is: Xlib waits without a limit for a server that
// accepts the connection and then says nothing (one that is stopped or
// hung), and a DISPLAY left over from another session points at nothing.
#pragma once

#include <chrono>
#include <string>

namespace graphics {

// True when DISPLAY or WAYLAND_DISPLAY is set at all.
bool displayServerNamed();

// True when an X server replies to the opening of a connection, or a Wayland
// socket accepts one, within `patience`. False with the reason in `why`.
bool displayServerAnswers(std::chrono::milliseconds patience, std::string& why);

}  // namespace graphics
