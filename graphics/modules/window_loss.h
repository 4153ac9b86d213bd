// How the window module hears that its window is gone, where Xlib would end
// the process with a protocol dump: the connection to the X server lost
// (the server ended, or another client cut it, as xkill does) and the
// window destroyed by another client. Xlib's default handlers print and call
// exit(); these only record what happened, so that the wait for a key ends
// and the program says so in its own words. Xlib's error handlers are
// described in Xlib - C Language X Interface, 11.8.2 "Using the Default
// Error Handlers"; XSetIOErrorExitHandler is libX11's (1.7 and later).
#pragma once

#include <SDL.h>

namespace window_loss {

// Before SDL_Init: SDL's X error handler passes errors on to the one in
// force when it starts.
void watchXErrors();
// Once the window exists: its connection and the window itself are watched
// (SDL then hands the window's X events over as SDL_SYSWMEVENT).
void watchWindow(SDL_Window* window);
// Each SDL_SYSWMEVENT goes here.
void noteEvent(const SDL_SysWMmsg& message);

// Standard error back where it was, after a lost connection silenced
// Xlib's last words there.
void speakAgain();

// nullptr while the window is there; else what became of it.
const char* what();
// Nothing may be asked of the X server any more: not even to close the
// window, which would never return.
bool connectionLost();

}  // namespace window_loss
