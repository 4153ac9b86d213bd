/*
 * Supplies the Esc wait from the environment and the part of it still left for poll.
 */
#include "escape_delay.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <string_view>

namespace terminal {

std::chrono::milliseconds escapeDelay() {
  static const std::chrono::milliseconds delay = [] {
    const char* text = std::getenv("ESCDELAY");
    if (text == nullptr) return defaultEscapeDelay;
    std::string_view value(text);
    long ms = 0;
    auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), ms);
    // The whole text must be a number from 0 to 60000: 50 is taken, while 50ms and -1 give the
    // default.
    if (error != std::errc() || end != value.data() + value.size() || ms < 0 || ms > 60000) return defaultEscapeDelay;
    return std::chrono::milliseconds(ms);
  }();
  return delay;
}

int escapeWaitMs(std::chrono::steady_clock::time_point lastByte, std::chrono::milliseconds delay) {
  const auto since = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - lastByte);
  // With 130 ms gone of 100 this gives 0, since poll would take a negative timeout as no limit.
  return static_cast<int>(std::max(std::chrono::milliseconds(0), delay - since).count());
}

}  // namespace terminal
