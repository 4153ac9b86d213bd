#pragma once
// Whether a program in the pseudo-terminal gave the terminal back as it was
// before it started: the input, output, local and control modes, the main
// screen, a visible cursor, keypad transmit mode off and the cursor's own
// colour.
#include <gtest/gtest.h>
#include <termios.h>

#include <string>
#include <string_view>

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

// Whether the last `on` the program wrote, if any, was followed by an `off`.
inline bool turnedOff(const PtyScreen& app, std::string_view on, std::string_view off) {
  const std::size_t lastOn = app.transcript().rfind(on), lastOff = app.transcript().rfind(off);
  return lastOn == std::string::npos || (lastOff != std::string::npos && lastOff > lastOn);
}

// The whole terminal as before the program: modes, main screen, cursor
// shown; keypad transmit mode and the cursor colour (xterm-256color's smkx
// and Cs, the harness's TERM) as they were.
inline void expectTerminalRestored(const PtyScreen& app) {
  EXPECT_TRUE(modesKept(app));
  EXPECT_FALSE(app.altScreen()) << "still on the alternate screen";
  EXPECT_TRUE(app.cursor().visible) << "the cursor still hidden";
  EXPECT_TRUE(turnedOff(app, "\x1B[?1h\x1B=", "\x1B[?1l\x1B>")) << "keypad transmit mode still on";
  EXPECT_TRUE(turnedOff(app, "\x1B]12;", "\x1B]112\x07")) << "the cursor still in a colour of ours";
}

}  // namespace mlogtest
