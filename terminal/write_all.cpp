/*
 * Loops over write(2) until the buffer is empty or the descriptor fails.
 */
#include "write_all.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace terminal {

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t done = ::write(fd, bytes.data(), bytes.size());
    if (done < 0 && errno == EAGAIN) {
      pollfd p{fd, POLLOUT, 0};
      ::poll(&p, 1, -1);
      continue;
    }
    if (done < 0 && errno == EINTR) continue;
    if (done <= 0) return false;
    // After 3 of 10 bytes, the next round offers the other 7.
    bytes.remove_prefix(static_cast<std::size_t>(done));
  }
  return true;
}

}  // namespace terminal
