#pragma once
// Puts the terminal back as it was found on every way out of the program:
// normal return, std::exit, a terminating signal (SIGINT, SIGTERM, SIGHUP,
// SIGQUIT) and a fatal one (SIGSEGV, SIGABRT, ...). The handlers restore with
// async-signal-safe calls only, then let the signal take its course, so the
// exit status still tells what happened. Also notes terminal resizes.
#include <termios.h>

#include <string_view>

namespace terminal::terminal_signals {

// Installs the handlers. `leave` is written to `outFd` and `original` set on
// `inFd` at the way out. One terminal at a time.
void arm(int inFd, int outFd, const termios& original, std::string_view leave);
// While a child program has the terminal, the way out writes `leave` instead.
void setLeaveSequence(std::string_view leave);
// Restores now, once; later calls and signals find nothing left to do.
void restore();
// Restores, and gives the signals back to the handlers found at arm().
void disarm();

// True once after each SIGWINCH.
bool takeResize();

}  // namespace terminal::terminal_signals
