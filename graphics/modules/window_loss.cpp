#include "window_loss.h"

#include <SDL_syswm.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include <X11/Xlib.h>
#include <X11/extensions/Xext.h>

namespace window_loss {
namespace {

const char* lost = nullptr;
::Window watched = 0;

// Xlib's default ends the program at any X error; this only records it. A
// request that finds the window gone means another client destroyed it.
int onXError(::Display*, XErrorEvent* error) {
  if (lost != nullptr) return 0;
  lost = error->error_code == BadWindow || error->error_code == BadDrawable
             ? "the window was closed by another program"
             : "the display server refused a request for the window";
  return 0;
}

// libXext's note that the server lacks an extension: SDL then does without
// it. Not the user's business.
int onMissingExtension(::Display*, const char*, const char*) { return 0; }

// Called on whichever of SDL's connections finds the server gone, at any
// moment from SDL_Init to SDL_Quit, in place of Xlib's message and exit():
// the program's own line, and _exit, since what exit() runs (the GL
// driver's and SDL's teardown) would wait on the dead connection.
[[noreturn]] int onIoError(::Display*) {
  std::fflush(stdout);
  const std::string line =
      std::string(program_invocation_short_name) + ": the connection to the display server was lost\n";
  (void)!::write(STDERR_FILENO, line.data(), line.size());
  ::_exit(1);
}

}  // namespace

void watchXErrors() {
  XSetErrorHandler(onXError);
  XSetIOErrorHandler(onIoError);
  XSetExtensionErrorHandler(onMissingExtension);
}

void watchWindow(SDL_Window* window) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) return;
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

}  // namespace window_loss
