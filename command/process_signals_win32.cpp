// The ways out on Windows come to the console control handler
// (SetConsoleCtrlHandler), on a thread Windows starts for each event: Ctrl-C
// and Ctrl-Break, the console window closing, the user logging off, the
// system shutting down. Writes into a pipe whose reader has gone fail
// (ERROR_NO_DATA) without ending the process already.
#include <windows.h>

#include <atomic>

#include "process_signals.h"

namespace command::process_signals {

namespace {

std::atomic<void (*)() noexcept> cleanupOnEnding{nullptr};
std::atomic<void (*)() noexcept> interruptNoted{nullptr};

BOOL WINAPI onControlEvent(DWORD event) {
  if (event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT) {
    if (auto noted = interruptNoted.load()) {
      noted();
      return TRUE;  // answered by the program
    }
  }
  if (auto cleanup = cleanupOnEnding.load()) cleanup();
  return FALSE;  // and the default handler ends the process
}

void installHandler() {
  static const bool installed = ::SetConsoleCtrlHandler(onControlEvent, TRUE) != 0;
  (void)installed;
}

}  // namespace

void onEnding(void (*cleanup)() noexcept) {
  cleanupOnEnding = cleanup;
  installHandler();
}

void askOnInterrupt(void (*onInterrupt)() noexcept) {
  interruptNoted = onInterrupt;
  installHandler();
}

}  // namespace command::process_signals
