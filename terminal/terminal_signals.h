#pragma once
// The signal side of the terminal owner (tty.h): one terminal per process,
// given back as it was found on every way out and taken again after a stop.
//
// - Normal return, std::exit, a terminating signal (SIGINT, SIGTERM, SIGHUP,
//   SIGQUIT, SIGPIPE) and a fatal one (SIGSEGV, SIGBUS, SIGFPE, SIGILL,
//   SIGABRT, SIGTRAP) restore the modes and write the leave sequence; then
//   the signal takes its course, so the exit status still tells what
//   happened. The fatal ones run on an alternate stack: a stack overflow is
//   restored too.
// - SIGTSTP gives the terminal back and stops; SIGCONT (after SIGTSTP or
//   SIGSTOP) takes it again when the process is in the foreground, and asks
//   for a full redraw (takeRedraw).
// - The restore ignores SIGTTOU, so that it also works from the background.
// - SIGWINCH is noted (takeResize).
// The handlers call only async-signal-safe functions on data prepared
// before they are installed. A signal ignored when arm() runs stays ignored.
#include <termios.h>

#include <string_view>

namespace terminal::terminal_signals {

// Installs the handlers for the terminal `inFd` (modes) and `outFd`
// (sequences); `original` are the modes to give back. Changes nothing on
// the terminal.
void arm(int inFd, int outFd, const termios& original);
// Puts the `held` modes in force and writes `enter`; from now on every way
// out writes `leave` and restores the original modes. No-op while holding.
void hold(const termios& held, std::string_view enter, std::string_view leave);
// Writes `leave` (the one given to hold(), or this one) and restores the
// original modes now; a later SIGCONT does not take the terminal again.
// No-op while not holding.
void release();
void release(std::string_view leave);
bool holding();
// Restores and puts the handlers found at arm() back.
void disarm();

// While a child program has the terminal: the keyboard's SIGINT and SIGQUIT
// are the child's to act on, this process ignores them (as system() does).
void ignoreInterrupts(bool ignore);

// For a program that goes on after its reader has gone: writes then fail
// with EPIPE instead of ending the process.
void ignoreBrokenPipe();

// Work for the way out: `cleanup` runs first in the handler of every signal
// that ends the process (before the terminal is given back), with a
// terminal armed or none. It must be async-signal-safe. From the first call
// on the ending signals are caught for good (disarm() leaves them caught);
// one ignored then stays ignored. The last cleanup given is the one run.
void onEndingSignal(void (*cleanup)() noexcept);

// While set, the keyboard's interrupt (SIGINT) ends nothing: `onInterrupt`
// runs in its handler instead (async-signal-safe: note it, no more), and
// the program answers it itself, as DOS asks "Terminate batch job (Y/N)?".
// A blocking call it interrupts fails with EINTR. nullptr: SIGINT ends the
// program again. Needs onEndingSignal() or an armed terminal to catch it.
void askOnInterrupt(void (*onInterrupt)() noexcept);

// True once after each SIGWINCH.
bool takeResize();
// True once after the terminal was taken again after a stop: whatever the
// shell drew meanwhile is on it.
bool takeRedraw();

}  // namespace terminal::terminal_signals
