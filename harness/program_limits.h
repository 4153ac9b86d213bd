#pragma once
// The bounds every program a test or benchmark starts runs under: no file
// it writes grows past this size (RLIMIT_FSIZE; the write past it fails and
// SIGXFSZ ends the program), so a runaway write cannot fill the disk; and,
// for a test that says so, no more address space than it allows
// (RLIMIT_AS, the shell's ulimit -v), so that memory that grows with the
// input fails an allocation instead of taking the machine's.
#include <sys/resource.h>

#include <cstdint>

namespace mlogtest {

inline constexpr std::uint64_t defaultFileSizeLimit = std::uint64_t{64} << 20;

// For the child between fork and exec: async-signal-safe.
inline void limitFileSize(std::uint64_t bytes) {
  const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  ::setrlimit(RLIMIT_FSIZE, &limit);
}

// For the child between fork and exec: async-signal-safe.
inline void limitAddressSpace(std::uint64_t bytes) {
  const rlimit limit{static_cast<rlim_t>(bytes), static_cast<rlim_t>(bytes)};
  ::setrlimit(RLIMIT_AS, &limit);
}

}  // namespace mlogtest
