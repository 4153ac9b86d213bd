// mlogbar's use of the terminal, through the terminal owner (tty.h): a
// screen taken for the picture and given back as it was found, on a normal
// end, on every signal that ends the program and around a stop; and the
// key that ends the chart, read raw (no echo, no line editing, Ctrl-C is a
// key), its whole escape sequence taken.
#pragma once

#include <functional>
#include <string_view>

namespace graphics {

bool stdinIsTerminal();
bool stdoutIsTerminal();

// Waits for one keystroke on a terminal standard input; no wait without a
// terminal. `redraw` runs when the program came back from a stop, on the
// screen taken by enterTerminalScreen (cleared again by its `enter`).
void waitForTerminalKey(const std::function<void()>& redraw = {});

// Takes the terminal of standard input and output: writes `enter` now, and
// `leave` when the screen is given back (leaveTerminalScreen, a signal,
// or a stop, after which `enter` is written again). Needs a terminal
// standard input.
void enterTerminalScreen(std::string_view enter, std::string_view leave);
void leaveTerminalScreen();

}  // namespace graphics
