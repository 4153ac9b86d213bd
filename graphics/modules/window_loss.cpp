#include "window_loss.h"

#include <SDL_syswm.h>

#include <X11/Xlib.h>
#include <X11/extensions/Xext.h>

namespace window_loss {
namespace {

const char* lost = nullptr;
bool connection_lost = false;
::Window watched = 0;

// Xlib's default ends the program at any X error; so does this, in words of
// its own. A request that finds the window gone means another client
// destroyed it.
int onXError(::Display*, XErrorEvent* error) {
  if (lost != nullptr) return 0;
  lost = error->error_code == BadWindow || error->error_code == BadDrawable
             ? "the window was closed by another program"
             : "the display server refused a request for the window";
  return 0;
}

// libXext's note that the server lacks an extension: SDL then does without
// it, and asks again after a lost connection, when every extension seems
// missing. Not the user's business either way.
int onMissingExtension(::Display*, const char*, const char*) { return 0; }

// Called first on a lost connection; Xlib's own prints its message here.
int onIoError(::Display*) { return 0; }

// Called next, in place of Xlib's exit(): returning leaves the connection
// marked dead, every later call on it returning at once.
void onConnectionLost(::Display*, void*) {
  lost = "the connection to the display server was lost";
  connection_lost = true;
}

}  // namespace

void watchXErrors() {
  XSetErrorHandler(onXError);
  XSetExtensionErrorHandler(onMissingExtension);
}

void watchWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
  XSetIOErrorHandler(onIoError);
  XSetIOErrorExitHandler(info.info.x11.display, onConnectionLost, nullptr);
  watched = info.info.x11.window;
  SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

void noteEvent(const SDL_SysWMmsg& message) {
  if (message.subsystem != SDL_SYSWM_X11) return;
  const XEvent& event = message.msg.x11.event;
  if (event.type == DestroyNotify && event.xdestroywindow.window == watched && lost == nullptr)
    lost = "the window was closed by another program";
}

const char* what() { return lost; }
bool connectionLost() { return connection_lost; }

}  // namespace window_loss
