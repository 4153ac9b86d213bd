#pragma once
// A test's own client of the X server under test: finds a program's window
// by its title and sends it what a user or another client would.
// Include it last: Xlib's macros (None, Status, True) clash with other headers.
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <memory>
#include <optional>
#include <string>

namespace mlogtest {

struct XClose {
  void operator()(::Display* d) const { XCloseDisplay(d); }
};
using XConnection = std::unique_ptr<::Display, XClose>;

// Xlib's own error handler ends the process at the first error, with no
// destructor run (the test's Xvfb and program would be left running). A
// window that goes between XQueryTree and XFetchName (BadWindow) is no
// fault of the program under test: with this handler an error only fails
// the call it answers, which returns 0 or null.
inline int xErrorFailsTheCall(::Display*, XErrorEvent*) { return 0; }

// A connection to the X server at `display` (":N"), errors handled so.
inline XConnection openX(const std::string& display) {
  XSetErrorHandler(xErrorFailsTheCall);
  return XConnection(XOpenDisplay(display.c_str()));
}

// The top-level window of that name, once it is on the screen.
inline std::optional<Window> windowNamed(::Display* d, const char* name) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned count = 0;
  std::optional<Window> found;
  if (XQueryTree(d, DefaultRootWindow(d), &root, &parent, &children, &count) == 0) return found;
  for (unsigned i = 0; i < count && !found; ++i) {
    char* title = nullptr;
    XWindowAttributes attributes{};
    if (XFetchName(d, children[i], &title) != 0 && title != nullptr) {
      if (std::string(title) == name && XGetWindowAttributes(d, children[i], &attributes) != 0 &&
          attributes.map_state == IsViewable)
        found = children[i];
      XFree(title);
    }
  }
  if (children != nullptr) XFree(children);
  return found;
}

// A key press on the window, as the server would send it.
inline void pressAKey(::Display* d, Window w) {
  XKeyEvent key{};
  key.type = KeyPress;
  key.display = d;
  key.window = w;
  key.root = DefaultRootWindow(d);
  key.same_screen = True;
  key.keycode = XKeysymToKeycode(d, XK_space);
  XSendEvent(d, w, True, KeyPressMask, reinterpret_cast<XEvent*>(&key));
  XFlush(d);
}

}  // namespace mlogtest
