/*
 * Builds the names of temporary files and reads the process id back out of them, so both functions
 * must keep to one layout.
 */
#include <unistd.h>

#include <atomic>

#include "temporary_files.h"

namespace dos {

namespace {

constexpr std::string_view marker = ".mlog-";

}  // namespace

std::string temporaryNameFor(const std::string& name) {
  static std::atomic<unsigned> counter{0};
  return "." + name + std::string(marker) + std::to_string(::getpid()) + "-" + std::to_string(counter++);
}

unsigned long temporaryNameOwner(std::string_view name) {
  // Searching from the end finds our own marker even when the target's name holds one too.
  std::size_t at = name.rfind(marker);
  if (name.empty() || name.front() != '.' || at == std::string_view::npos || at == 0) return 0;
  std::string_view rest = name.substr(at + marker.size());
  std::size_t dash = rest.find('-');
  if (dash == 0 || dash == std::string_view::npos || dash + 1 == rest.size()) return 0;
  unsigned long pid = 0;
  for (std::size_t i = 0; i < rest.size(); ++i) {
    char c = rest[i];
    if (i == dash) continue;
    if (c < '0' || c > '9') return 0;
    if (i < dash) {
      // Tested before multiplying: the most that can follow is 400,000,000 * 10 + 9, which fits 32
      // bits.
      if (pid > 400'000'000) return 0;
      pid = pid * 10 + static_cast<unsigned long>(c - '0');
    }
  }
  return pid;
}

}  // namespace dos
