// The key that ends the chart on a terminal, read raw through the terminal
// owner (tty.h): no echo, no line editing, Ctrl-C is a key, its whole
// escape sequence taken.
#pragma once

#include <string_view>

namespace graphics {

bool stdinIsTerminal();
bool stdoutIsTerminal();

// Waits for one keystroke on a terminal standard input, the terminal taken
// for the key only (the picture is elsewhere, or drawn and left); no wait
// without a terminal. A display that holds the terminal for its session
// reads its key there (key_reader.h). `prompt` goes to standard error once
// the terminal is held, so that from the moment it shows, Ctrl-C and
// Ctrl-\ are keys like any other.
void waitForTerminalKey(std::string_view prompt = {});

}  // namespace graphics
