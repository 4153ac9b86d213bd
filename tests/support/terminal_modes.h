#pragma once
// Whether a program in the pseudo-terminal left the terminal's modes as they
// were before it started: input, output, local and control flags.
#include <termios.h>

#include "pty_screen.h"

namespace mlogtest {

inline bool modesKept(const PtyScreen& app) {
  const termios now = app.modes(), before = app.initialModes();
  return now.c_iflag == before.c_iflag && now.c_oflag == before.c_oflag && now.c_lflag == before.c_lflag &&
         now.c_cflag == before.c_cflag;
}

}  // namespace mlogtest
