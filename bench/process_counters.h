#pragma once
// What the kernel counts for a running process, read from /proc: the
// processor time it has used, and how often it went to sleep of its own
// accord (voluntary context switches), which is how often it woke up again.
#include <sys/types.h>

#include <fstream>
#include <string>

namespace bench {

// Nanoseconds on a processor (the scheduler's count, far finer than the
// clock ticks of /proc/PID/stat); -1 when the process is gone.
inline long long cpuNanoseconds(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/schedstat");
  long long ns = -1;
  in >> ns;
  return ns;
}

// Voluntary context switches of the process's main thread so far; -1 when
// it is gone.
inline long long voluntarySwitches(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  for (std::string line; std::getline(in, line);)
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::stoll(line.substr(line.find(':') + 1));
  return -1;
}

}  // namespace bench
