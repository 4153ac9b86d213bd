/*
 * Keeps one atomic flag: the interrupt handler sets it, take() reads and clears it in one step,
 * and watch() drops a stale one.
 */
#include "batch_break.h"

#include <atomic>

#include "process_signals.h"

namespace command {

namespace {
std::atomic<bool> interrupted{false};
void noteInterrupt() noexcept { interrupted = true; }
}  // namespace

void InterruptSignals::watch(bool on) {
  interrupted = false;
  process_signals::askOnInterrupt(on ? noteInterrupt : nullptr);
}

bool InterruptSignals::take() { return interrupted.exchange(false); }

}  // namespace command
