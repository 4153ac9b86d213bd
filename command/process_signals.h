#pragma once
// How the interpreter's process ends, as this platform signals it: Ctrl-C
// and Ctrl-Break, a hang-up or the console window closing, a reader of its
// output that has gone.
namespace command::process_signals {

// `cleanup` runs first on every such way out (async-signal-safe: it may
// run in a signal handler). Output into a closed pipe then fails quietly
// instead of ending the process, so that the copies go on.
void onEnding(void (*cleanup)() noexcept);

// While set, Ctrl-C (Ctrl-Break) ends nothing: `onInterrupt` runs instead
// (async-signal-safe: note it, no more), and the program answers it
// itself. nullptr: it ends the program again.
void askOnInterrupt(void (*onInterrupt)() noexcept);

}  // namespace command::process_signals
