#include "terminal_signals.h"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <stdexcept>
#include <string_view>

#include "write_all.h"

namespace terminal::terminal_signals {

namespace {

// Signals that end the process, and those of them that a fault raises.
constexpr int endingSignals[] = {SIGINT, SIGTERM, SIGHUP,  SIGQUIT, SIGPIPE, SIGSEGV,
                                 SIGBUS, SIGFPE,  SIGILL,  SIGABRT, SIGTRAP};
constexpr int jobSignals[] = {SIGTSTP, SIGCONT, SIGWINCH};
constexpr std::size_t endingCount = std::size(endingSignals);
constexpr std::size_t signalCount = endingCount + std::size(jobSignals);

int signalAt(std::size_t i) { return i < endingCount ? endingSignals[i] : jobSignals[i - endingCount]; }

struct Sequence {
  char bytes[512];
  std::size_t length = 0;
};

// Everything the handlers read is set before they run, with the signals
// blocked, so they read plain memory and call only write(2), poll(2),
// tcsetattr(3), tcgetpgrp(3), getpgrp(2), sigaction(2), sigprocmask(2) and
// raise(3).
struct State {
  int inFd = -1, outFd = -1;
  termios original{}, held{};
  Sequence enter, leave;
  std::atomic<bool> armed{false};
  std::atomic<bool> wanted{false};   // the program has the terminal, not lent or ended
  std::atomic<bool> holding{false};  // the held modes are in force
  struct sigaction previous[signalCount]{};
  bool caught[signalCount]{};
  struct sigaction stopAction{};
  stack_t previousStack{};
  bool ownStack = false;
  bool atexitRegistered = false;
};
State state;
volatile std::sig_atomic_t resized = 0, redrawWanted = 0;

// onEndingSignal(): the cleanup, and whether the ending signals are caught
// apart from an armed terminal (their previous actions then kept from then).
std::atomic<void (*)() noexcept> endingCleanup{nullptr};
bool endingCaughtForGood = false;
// askOnInterrupt(): what a SIGINT runs instead of ending the process.
std::atomic<void (*)() noexcept> interruptAsks{nullptr};

// The fatal handlers need a stack when the fault was running out of one.
alignas(16) char alternateStack[64 * 1024];

// When the terminal is gone, what is left is dropped.
void writeSequence(const Sequence& s) { writeAll(state.outFd, std::string_view(s.bytes, s.length)); }

// Gives the terminal back; from a background process group too, where
// tcsetattr and (with TOSTOP) write would otherwise stop us with SIGTTOU.
void giveBack() {
  if (!state.holding.exchange(false)) return;
  struct sigaction ignore{}, previousTtou{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGTTOU, &ignore, &previousTtou);
  writeSequence(state.leave);
  ::tcsetattr(state.inFd, TCSANOW, &state.original);
  ::sigaction(SIGTTOU, &previousTtou, nullptr);
}

bool inForeground() { return ::tcgetpgrp(state.inFd) == ::getpgrp(); }

// After a stop: in the foreground the terminal is ours again. Continued in
// the background (`kill -CONT`, `bg`) it stays the shell's, and we stop
// again, as a full-screen program does at its next output there: a shell's
// `fg` continues a stopped job with SIGCONT, and so we come back here, but
// a running job it only puts in the foreground, which we would never learn.
// In an orphaned process group the stop is discarded; the terminal then
// stays as it is.
void takeAgain() {
  if (!state.wanted) return;
  if (!inForeground()) {
    struct sigaction stop{}, before{};
    stop.sa_handler = SIG_DFL;
    sigemptyset(&stop.sa_mask);
    ::sigaction(SIGTTIN, &stop, &before);
    ::raise(SIGTTIN);  // stopped here until SIGCONT
    ::sigaction(SIGTTIN, &before, nullptr);
    if (!inForeground()) return;
  }
  ::tcsetattr(state.inFd, TCSANOW, &state.held);  // after SIGSTOP the shell may have set its own
  if (!state.holding.exchange(true)) writeSequence(state.enter);
  redrawWanted = 1;
}

int indexOf(int signal) {
  for (std::size_t i = 0; i < signalCount; ++i)
    if (signalAt(i) == signal) return static_cast<int>(i);
  return -1;
}

bool isFault(int signal) {
  return signal == SIGSEGV || signal == SIGBUS || signal == SIGFPE || signal == SIGILL || signal == SIGTRAP;
}

void onEnding(int signal, siginfo_t* info, void*) {
  const int savedErrno = errno;
  if (auto asks = interruptAsks.load(); asks && signal == SIGINT) {
    asks();
    errno = savedErrno;
    return;
  }
  if (auto cleanup = endingCleanup.load()) cleanup();
  giveBack();
  // Whoever had the signal before (the default action, or a sanitizer's
  // reporter) gets it next: a fault the program made (si_code > 0) comes
  // again when this handler returns; any other signal, sent by a process or
  // by the kernel (Ctrl-C, a hangup: SI_KERNEL), is sent again and
  // delivered then.
  if (int i = indexOf(signal); i >= 0) ::sigaction(signal, &state.previous[i], nullptr);
  if (!(isFault(signal) && info != nullptr && info->si_code > 0)) ::raise(signal);
  errno = savedErrno;
}

void onStop(int) {
  const int savedErrno = errno;
  giveBack();
  struct sigaction stop{};
  stop.sa_handler = SIG_DFL;
  sigemptyset(&stop.sa_mask);
  ::sigaction(SIGTSTP, &stop, nullptr);
  sigset_t tstp, before;
  sigemptyset(&tstp);
  sigaddset(&tstp, SIGTSTP);
  ::sigprocmask(SIG_UNBLOCK, &tstp, &before);
  ::raise(SIGTSTP);  // stopped here until SIGCONT
  ::sigprocmask(SIG_SETMASK, &before, nullptr);
  ::sigaction(SIGTSTP, &state.stopAction, nullptr);
  takeAgain();
  errno = savedErrno;
}

void onContinue(int) {
  const int savedErrno = errno;
  takeAgain();
  errno = savedErrno;
}

void onResize(int) { resized = 1; }

void atExit() { giveBack(); }

sigset_t ourSignals() {
  sigset_t set;
  sigemptyset(&set);
  for (std::size_t i = 0; i < signalCount; ++i) sigaddset(&set, signalAt(i));
  return set;
}

// Main-program changes of the state run with the handlers held off.
struct SignalsBlocked {
  sigset_t before;
  SignalsBlocked() {
    sigset_t all = ourSignals();
    ::pthread_sigmask(SIG_BLOCK, &all, &before);
  }
  ~SignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &before, nullptr); }
};

void store(Sequence& to, std::string_view bytes) {
  if (bytes.size() > sizeof to.bytes) throw std::length_error("terminal sequence too long");
  std::memcpy(to.bytes, bytes.data(), bytes.size());
  to.length = bytes.size();
}

void useAlternateStack() {
  ::sigaltstack(nullptr, &state.previousStack);
  if (!(state.previousStack.ss_flags & SS_DISABLE)) return;  // one is there (a sanitizer's)
  stack_t ours{};
  ours.ss_sp = alternateStack;
  ours.ss_size = sizeof alternateStack;
  state.ownStack = ::sigaltstack(&ours, nullptr) == 0;
}

}  // namespace

void arm(int inFd, int outFd, const termios& original) {
  SignalsBlocked blocked;
  if (state.armed) throw std::logic_error("one terminal at a time");
  state.inFd = inFd;
  state.outFd = outFd;
  state.original = original;
  state.wanted = false;
  state.holding = false;
  if (!state.atexitRegistered) {
    std::atexit(atExit);
    state.atexitRegistered = true;
  }
  useAlternateStack();
  struct sigaction action{};
  action.sa_mask = ourSignals();
  for (std::size_t i = 0; i < signalCount; ++i) {
    const int signal = signalAt(i);
    if (!(endingCaughtForGood && i < endingCount)) {  // else already ours, with the action before kept
      ::sigaction(signal, nullptr, &state.previous[i]);
      state.caught[i] = state.previous[i].sa_handler != SIG_IGN;
    }
    if (!state.caught[i]) continue;
    if (i < endingCount) {
      action.sa_flags = SA_SIGINFO | SA_ONSTACK;
      action.sa_sigaction = onEnding;
    } else {
      action.sa_flags = SA_ONSTACK;
      action.sa_handler = signal == SIGTSTP ? onStop : signal == SIGCONT ? onContinue : onResize;
      if (signal == SIGTSTP) state.stopAction = action;
    }
    ::sigaction(signal, &action, nullptr);
  }
  state.armed = true;
}

void hold(const termios& held, std::string_view enter, std::string_view leave) {
  SignalsBlocked blocked;
  if (!state.armed || state.holding) return;
  state.held = held;
  store(state.enter, enter);
  store(state.leave, leave);
  state.wanted = true;
  ::tcsetattr(state.inFd, TCSANOW, &state.held);
  writeSequence(state.enter);
  state.holding = true;
}

void release() {
  SignalsBlocked blocked;
  state.wanted = false;
  giveBack();
}

void release(std::string_view leave) {
  SignalsBlocked blocked;
  if (!state.holding) return;
  store(state.leave, leave);
  state.wanted = false;
  giveBack();
}

bool holding() { return state.holding; }

void disarm() {
  SignalsBlocked blocked;
  if (!state.armed) return;
  state.wanted = false;
  giveBack();
  for (std::size_t i = 0; i < signalCount; ++i)
    if (state.caught[i] && !(endingCaughtForGood && i < endingCount))
      ::sigaction(signalAt(i), &state.previous[i], nullptr);
  if (state.ownStack) {
    stack_t off{};
    off.ss_flags = SS_DISABLE;
    ::sigaltstack(&off, nullptr);
    state.ownStack = false;
  }
  state.armed = false;
}

void ignoreInterrupts(bool ignore) {
  static struct sigaction before[2]{};
  static bool ignoring = false;
  constexpr int interrupts[] = {SIGINT, SIGQUIT};
  if (ignore == ignoring) return;
  struct sigaction ignoreAction{};
  ignoreAction.sa_handler = SIG_IGN;
  sigemptyset(&ignoreAction.sa_mask);
  for (std::size_t i = 0; i < 2; ++i)
    ::sigaction(interrupts[i], ignore ? &ignoreAction : &before[i], ignore ? &before[i] : nullptr);
  ignoring = ignore;
}

void ignoreBrokenPipe() {
  struct sigaction ignore{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  ::sigaction(SIGPIPE, &ignore, nullptr);
}

void onEndingSignal(void (*cleanup)() noexcept) {
  SignalsBlocked blocked;
  endingCleanup = cleanup;
  if (endingCaughtForGood) return;
  struct sigaction action{};
  action.sa_mask = ourSignals();
  action.sa_flags = SA_SIGINFO | SA_ONSTACK;
  action.sa_sigaction = onEnding;
  for (std::size_t i = 0; i < endingCount; ++i) {
    const int signal = signalAt(i);
    if (!state.armed) {  // an armed terminal has the action before already
      ::sigaction(signal, nullptr, &state.previous[i]);
      state.caught[i] = state.previous[i].sa_handler != SIG_IGN;
    }
    if (state.caught[i]) ::sigaction(signal, &action, nullptr);
  }
  endingCaughtForGood = true;
}

void askOnInterrupt(void (*onInterrupt)() noexcept) { interruptAsks = onInterrupt; }

bool takeResize() {
  if (!resized) return false;
  resized = 0;
  return true;
}

bool takeRedraw() {
  if (!redrawWanted) return false;
  redrawWanted = 0;
  return true;
}

}  // namespace terminal::terminal_signals
