/*
 * Reads descriptor 0 directly, one byte per call, and retries when a signal interrupts the read.
 */
#include "standard_input.h"

#include <unistd.h>

#include <cerrno>

namespace command {

std::optional<char> readStandardInputByte() {
  for (;;) {
    char c = 0;
    ssize_t n = ::read(STDIN_FILENO, &c, 1);
    if (n == 1) return c;
    if (n < 0 && errno == EINTR) continue;
    return std::nullopt;
  }
}

}  // namespace command
