#include "key_reader.h"

#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "escape_delay.h"
#include "terminal_charset.h"

namespace terminal {

namespace {

// The resize and the return from a stop are only flags their handlers set.
// Held off from the check of the flags to the wait, which lets them in
// atomically (ppoll), one that comes in between ends the wait instead of
// waiting there for the next key.
class NotedSignalsHeld {
 public:
  NotedSignalsHeld() {
    sigset_t noted;
    sigemptyset(&noted);
    sigaddset(&noted, SIGWINCH);
    sigaddset(&noted, SIGCONT);
    pthread_sigmask(SIG_BLOCK, &noted, &before_);
  }
  ~NotedSignalsHeld() { pthread_sigmask(SIG_SETMASK, &before_, nullptr); }
  NotedSignalsHeld(const NotedSignalsHeld&) = delete;
  NotedSignalsHeld& operator=(const NotedSignalsHeld&) = delete;
  // The mask to wait under: the one the caller had.
  const sigset_t* whileWaiting() const { return &before_; }

 private:
  sigset_t before_;
};

// poll(2) under `mask`; `ms` < 0 waits for ever.
int pollUnder(pollfd& p, int ms, const sigset_t* mask) {
  if (ms < 0) return ::ppoll(&p, 1, nullptr, mask);
  const timespec wait{ms / 1000, static_cast<long>(ms % 1000) * 1000000L};
  return ::ppoll(&p, 1, &wait, mask);
}

}  // namespace

KeyReader::KeyReader() { decoder_.decodeIn(TerminalCharset::fromLocale()); }

std::optional<devices::Key> KeyReader::read(const Tty& tty, const std::function<void()>& redraw,
                                            const std::function<void()>& resized) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point lastByte{};
  const NotedSignalsHeld held;
  for (;;) {
    if (auto key = decoder_.next()) return key;
    if (Tty::takeRedraw() && redraw) redraw();
    if (resized && Tty::takeResize()) resized();
    // Asleep until a byte or a signal, or until the rest of a sequence is late.
    const int wait = decoder_.waitingForMore() ? escapeWaitMs(lastByte, escapeDelay()) : -1;
    pollfd p{tty.in(), POLLIN, 0};
    const int ready = pollUnder(p, wait, held.whileWaiting());
    if (ready == 0) {
      decoder_.timeout();
      continue;
    }
    if (ready < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    char byte = 0;
    const ssize_t got = ::read(tty.in(), &byte, 1);
    if (got < 0 && (errno == EINTR || errno == EAGAIN)) continue;
    if (got <= 0) return std::nullopt;  // hung up
    decoder_.feed(std::string_view(&byte, 1));
    lastByte = Clock::now();
  }
}

}  // namespace terminal
