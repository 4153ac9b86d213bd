// How the window module hears that its window is gone, where Xlib would end
// the process with a protocol dump: the window destroyed by another client,
// and the connection to the X server lost (the server ended, or another
// client cut it, as xkill does). Xlib's error handlers are described in
// Xlib - C Language X Interface, 11.8.2 "Using the Default Error Handlers";
// an I/O error handler is not to return, and this one does not: SDL would go
// on to read the replies a dead connection never fills (it dereferences the
// null modifier map Xlib then gives). A lost connection ends the program
// there and then, in its own line and with status 1, as main ends it when
// the window goes: the window went with the connection, so nothing is left
// to give back.
#pragma once

#include <SDL.h>

namespace window_loss {

// Before SDL_Init: SDL's X error handler passes errors on to the one in
// force when it starts. From then on a lost connection ends the program.
void watchXErrors();
// Once the window exists: the window itself is watched (SDL then hands the
// window's X events over as SDL_SYSWMEVENT).
void watchWindow(SDL_Window* window);
// Each SDL_SYSWMEVENT goes here.
void noteEvent(const SDL_SysWMmsg& message);

// nullptr while the window is there; else what became of it.
const char* what();

}  // namespace window_loss
