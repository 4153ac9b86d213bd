#include "escape_delay.h"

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
    if (error != std::errc() || end != value.data() + value.size() || ms < 0 || ms > 60000) return defaultEscapeDelay;
    return std::chrono::milliseconds(ms);
  }();
  return delay;
}

}  // namespace terminal
