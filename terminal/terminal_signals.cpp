#include "terminal_signals.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace terminal::terminal_signals {

namespace {

constexpr int handledSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV,
                                  SIGBUS, SIGFPE,  SIGILL, SIGABRT, SIGTRAP};
constexpr std::size_t signalCount = sizeof handledSignals / sizeof handledSignals[0];

// Everything the handlers touch is set up before they are installed, so
// they read plain memory and call only write(2) and tcsetattr(3).
struct Saved {
  int inFd = -1, outFd = -1;
  termios original{};
  char leave[2][128]{};
  std::size_t leaveLength[2]{};
  std::atomic<int> current{0};
  std::atomic<bool> armed{false};
  struct sigaction previous[signalCount]{};
  struct sigaction previousWinch{};
  bool atexitRegistered = false;
};
Saved saved;
volatile std::sig_atomic_t resized = 0;

void store(int slot, std::string_view leave) {
  std::size_t length = std::min(leave.size(), sizeof saved.leave[slot]);
  std::memcpy(saved.leave[slot], leave.data(), length);
  saved.leaveLength[slot] = length;
}

void writeAll(int fd, const char* bytes, std::size_t length) {
  while (length > 0) {
    ssize_t done = ::write(fd, bytes, length);
    if (done < 0) {
      if (errno == EINTR) continue;
      return;
    }
    bytes += done;
    length -= static_cast<std::size_t>(done);
  }
}

void onSignal(int signal) {
  const int savedErrno = errno;
  restore();
  // Hand the signal to whoever had it before (the default action, or a
  // sanitizer's reporter); it is delivered again when this handler returns.
  for (std::size_t i = 0; i < signalCount; ++i)
    if (handledSignals[i] == signal) sigaction(signal, &saved.previous[i], nullptr);
  std::raise(signal);
  errno = savedErrno;
}

void onResize(int) { resized = 1; }

void atExit() { restore(); }

}  // namespace

void arm(int inFd, int outFd, const termios& original, std::string_view leave) {
  saved.inFd = inFd;
  saved.outFd = outFd;
  saved.original = original;
  store(0, leave);
  saved.current = 0;
  saved.armed = true;
  if (!saved.atexitRegistered) {
    std::atexit(atExit);
    saved.atexitRegistered = true;
  }
  struct sigaction action{};
  action.sa_handler = onSignal;
  sigemptyset(&action.sa_mask);
  for (std::size_t i = 0; i < signalCount; ++i) sigaction(handledSignals[i], &action, &saved.previous[i]);
  struct sigaction winch{};
  winch.sa_handler = onResize;
  sigemptyset(&winch.sa_mask);
  sigaction(SIGWINCH, &winch, &saved.previousWinch);
}

void setLeaveSequence(std::string_view leave) {
  const int next = 1 - saved.current.load();
  store(next, leave);
  saved.current = next;
}

void restore() {
  if (!saved.armed.exchange(false)) return;
  // From a background process group these would stop us with SIGTTOU.
  struct sigaction ignore{}, previousTtou{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGTTOU, &ignore, &previousTtou);
  const int slot = saved.current.load();
  writeAll(saved.outFd, saved.leave[slot], saved.leaveLength[slot]);
  tcsetattr(saved.inFd, TCSANOW, &saved.original);
  sigaction(SIGTTOU, &previousTtou, nullptr);
}

void disarm() {
  restore();
  for (std::size_t i = 0; i < signalCount; ++i) sigaction(handledSignals[i], &saved.previous[i], nullptr);
  sigaction(SIGWINCH, &saved.previousWinch, nullptr);
}

bool takeResize() {
  if (!resized) return false;
  resized = 0;
  return true;
}

}  // namespace terminal::terminal_signals
