// Keeps the terminal as the program found it: raw key input is undone, and a
// screen set up for graphics is put back, on a normal end and when a signal
// ends the program.
#pragma once

#include <string_view>

namespace graphics {

bool stdin_is_terminal();
bool stdout_is_terminal();

// Waits for one keystroke on a terminal standard input, read raw (no echo, no
// line editing, Ctrl-C is a key); the bytes of a multi-byte key are all taken.
// The terminal settings are restored before it returns. No wait without a
// terminal.
void wait_for_terminal_key();

// Writes `enter` to standard output now and remembers `leave` to write when
// the screen is given back (leave_terminal_screen, or a fatal signal).
void enter_terminal_screen(std::string_view enter, std::string_view leave);
void leave_terminal_screen();

}  // namespace graphics
