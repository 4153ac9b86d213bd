// The signals through the terminal owner's handlers (terminal_signals.h).
#include "process_signals.h"

#include "terminal_signals.h"

namespace command::process_signals {

void onEnding(void (*cleanup)() noexcept) {
  terminal::terminal_signals::ignoreBrokenPipe();
  terminal::terminal_signals::onEndingSignal(cleanup);
}

void askOnInterrupt(void (*onInterrupt)() noexcept) { terminal::terminal_signals::askOnInterrupt(onInterrupt); }

}  // namespace command::process_signals
