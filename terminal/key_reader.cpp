#include "key_reader.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>

#include "escape_delay.h"
#include "terminal_charset.h"

namespace terminal {

KeyReader::KeyReader() { decoder_.decodeIn(TerminalCharset::fromLocale()); }

std::optional<console::Key> KeyReader::read(const Tty& tty, const std::function<void()>& redraw) {
  using Clock = std::chrono::steady_clock;
  Clock::time_point lastByte{};
  for (;;) {
    if (auto key = decoder_.next()) return key;
    if (Tty::takeRedraw() && redraw) redraw();
    int wait = -1;  // asleep until a byte or a signal
    if (decoder_.waitingForMore()) {
      auto since = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - lastByte);
      wait = static_cast<int>(std::max<long long>(0, (escapeDelay() - since).count()));
    }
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
