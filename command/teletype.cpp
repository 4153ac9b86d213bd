#include "teletype.h"

#include <unistd.h>

#include <cerrno>

namespace command {

void Teletype::print(std::string_view text) {
  if (fd_ < 0) {
    kept_ += text;
    return;
  }
  pending_ += text;
  if (pending_.size() >= 4096) flush();
}

void Teletype::printLine(std::string_view text) {
  print(text);
  print("\r\n");
}

void Teletype::clearScreen() { print("\x1b[2J\x1b[H"); }

void Teletype::flush() {
  std::size_t done = 0;
  while (fd_ >= 0 && done < pending_.size()) {
    ssize_t n = ::write(fd_, pending_.data() + done, pending_.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;  // nowhere left to show it
    done += static_cast<std::size_t>(n);
  }
  pending_.clear();
}

}  // namespace command
