// The key that ends the chart on a terminal, read raw through the terminal
// owner (tty.h): no echo, no line editing, Ctrl-C is a key, its whole
// escape sequence taken.
#pragma once

#include <functional>

namespace terminal {
class Tty;
}

namespace graphics {

bool stdinIsTerminal();
bool stdoutIsTerminal();

// Waits for one keystroke on a terminal standard input; no wait without a
// terminal. On `held`, the terminal a display holds for its session,
// `redraw` runs when the program came back from a stop and `resized` when
// the terminal changed its size; without one the terminal is taken for the
// key only (the picture is elsewhere).
void waitForTerminalKey(terminal::Tty* held = nullptr, const std::function<void()>& redraw = {},
                        const std::function<void()>& resized = {});

}  // namespace graphics
