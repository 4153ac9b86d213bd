// mlogbar's use of the terminal, through the terminal owner (tty.h): a
// screen taken for the picture and given back as it was found, on a normal
// end, on every signal that ends the program and around a stop; and the
// key that ends the chart, read raw (no echo, no line editing, Ctrl-C is a
// key), its whole escape sequence taken.
#pragma once

#include <functional>
#include <string_view>

namespace graphics {

bool stdin_is_terminal();
bool stdout_is_terminal();

// Waits for one keystroke on a terminal standard input; no wait without a
// terminal. `redraw` runs when the program came back from a stop, on the
// screen taken by enter_terminal_screen (cleared again by its `enter`).
void wait_for_terminal_key(const std::function<void()>& redraw = {});

// Takes the terminal of standard input and output: writes `enter` now, and
// `leave` when the screen is given back (leave_terminal_screen, a signal,
// or a stop, after which `enter` is written again). Needs a terminal
// standard input.
void enter_terminal_screen(std::string_view enter, std::string_view leave);
void leave_terminal_screen();

}  // namespace graphics
