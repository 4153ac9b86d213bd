#include "window_loss.h"

#include <SDL_syswm.h>
#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include <X11/Xlib.h>
#include <X11/extensions/Xext.h>

namespace window_loss {
namespace {

constexpr char lost_connection[] = "the connection to the display server was lost";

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

int quieted_stderr = -1;  // standard error, while Xlib's is /dev/null

// Called next, in place of Xlib's exit(): returning leaves the connection
// marked dead, every later call on it returning at once, though some print
// a line first ("request ... would exceed buffer size"). Standard error
// goes to /dev/null until speakAgain().
void onConnectionLost(::Display*, void*) {
  lost = lost_connection;
  connection_lost = true;
  const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
  if (null < 0 || quieted_stderr >= 0) return;
  quieted_stderr = ::fcntl(STDERR_FILENO, F_DUPFD_CLOEXEC, 3);
  ::dup2(null, STDERR_FILENO);
  ::close(null);
}

// Called first on a lost connection (Xlib's own prints its message here),
// then the connection's exit handler. A connection lost before
// watchWindow() set that, while SDL still makes the window, leaves Xlib's
// exit() to come: the program says why in its own line and ends as Xlib
// would, without running what would wait on the dead connection.
int onIoError(::Display*) {
  if (watched != 0) return 0;
  std::fflush(stdout);
  const std::string line = std::string(program_invocation_short_name) + ": " + lost_connection + "\n";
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

void speakAgain() {
  if (quieted_stderr < 0) return;
  ::dup2(quieted_stderr, STDERR_FILENO);
  ::close(quieted_stderr);
  quieted_stderr = -1;
}

const char* what() { return lost; }
bool connectionLost() { return connection_lost; }

}  // namespace window_loss
