#pragma once
// How long a lone ESC byte waits for the rest of an escape sequence before
// it counts as the Esc key: ESCDELAY milliseconds from the environment, the
// curses convention, else 100 (vim waits as long; ncurses 1000, tmux 500).
// Over a slow link the rest of a sequence may come late: a larger ESCDELAY
// keeps an arrow key from turning into Esc and text. Where the kitty keyboard
// protocol is on, Esc is a sequence of its own and needs no wait at all.
#include <chrono>

namespace terminal {

inline constexpr std::chrono::milliseconds defaultEscapeDelay{100};

// Read once; a value that is not a number of milliseconds gives the default.
std::chrono::milliseconds escapeDelay();

// The poll(2) timeout for the rest of a sequence whose last byte came at
// `lastByte`: the milliseconds left of `delay`, 0 once it has passed.
int escapeWaitMs(std::chrono::steady_clock::time_point lastByte, std::chrono::milliseconds delay);

}  // namespace terminal
