#include "key_reader.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>

#include "escape_delay.h"
#include "terminal_charset.h"

namespace terminal {

KeyReader::KeyReader() { decoder_.decodeIn(TerminalCharset::fromLocale()); }

std::optional<devices::Key> KeyReader::read(const Tty& tty, const std::function<void()>& redraw,
                                            const std::function<void()>& resized) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point lastByte{};
  for (;;) {
    if (auto key = decoder_.next()) return key;
    if (Tty::takeRedraw() && redraw) redraw();
    if (resized && Tty::takeResize()) resized();
    // Asleep until a byte or a signal, or until the rest of a sequence is late.
    const int wait = decoder_.waitingForMore() ? escapeWaitMs(lastByte, escapeDelay()) : -1;
    pollfd p{tty.in(), POLLIN, 0};
    const int ready = ::poll(&p, 1, wait);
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
