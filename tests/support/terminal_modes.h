#pragma once
// Whether a program in the pseudo-terminal gave the terminal back as it was
// before it started: the input, output, local and control modes, the main
// screen and a visible cursor.
#include <gtest/gtest.h>
#include <termios.h>

#include <string>

#include "pty_screen.h"

namespace mlogtest {

// The modes as before the program; a failure names the flags that differ.
inline ::testing::AssertionResult modesKept(const PtyScreen& app) {
  const termios now = app.modes(), before = app.initialModes();
  std::string changed;
  if (now.c_iflag != before.c_iflag) changed += " input";
  if (now.c_oflag != before.c_oflag) changed += " output";
  if (now.c_lflag != before.c_lflag) changed += " local";
  if (now.c_cflag != before.c_cflag) changed += " control";
  if (changed.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "modes changed since the program started:" << changed;
}

// The whole terminal as before the program: modes, main screen, cursor shown.
inline void expectTerminalRestored(const PtyScreen& app) {
  EXPECT_TRUE(modesKept(app));
  EXPECT_FALSE(app.altScreen()) << "still on the alternate screen";
  EXPECT_TRUE(app.cursor().visible) << "the cursor still hidden";
}

}  // namespace mlogtest
