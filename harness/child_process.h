#pragma once
// What every process a test starts needs so that none outlives the test:
// it leads a session of its own, which ends whole with the test's object
// (endSession), and it dies with the test process itself (dieWithParent),
// so that an exit that runs no destructor (a fatal X error, a time limit's
// SIGKILL) leaves nothing behind either.
#include <dirent.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/types.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace mlogtest {

// In the child between fork and exec (async-signal-safe): SIGKILL when the
// thread that forked it ends; `parent` is that process, getpid() before fork.
inline void dieWithParent(pid_t parent) {
  ::prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (::getppid() != parent) ::_exit(127);  // it ended before the line above
}

// The session of `leader`, a child that called setsid: the ids of the
// processes in it now (proc(5): the sixth field of /proc/PID/stat).
inline bool inSession(pid_t pid, pid_t leader) {
  const std::string path = "/proc/" + std::to_string(pid) + "/stat";
  std::FILE* f = std::fopen(path.c_str(), "r");
  if (f == nullptr) return false;
  char line[1024];
  const bool read = std::fgets(line, sizeof line, f) != nullptr;
  std::fclose(f);
  if (!read) return false;
  const std::string stat = line;
  const std::size_t afterName = stat.rfind(')');  // the name may hold spaces and parentheses
  if (afterName == std::string::npos) return false;
  // ") STATE PPID PGRP SESSION"
  int field = 0;
  std::size_t at = afterName + 1;
  while (field < 4 && at < stat.size()) {
    at = stat.find_first_not_of(' ', at);
    if (at == std::string::npos) return false;
    if (++field == 4) return std::strtol(stat.c_str() + at, nullptr, 10) == leader;
    at = stat.find(' ', at);
  }
  return false;
}

// Kills every process of the session `leader` leads, the leader included,
// also those that moved to process groups of their own (a job control
// test's jobs).
inline void endSession(pid_t leader) {
  if (leader <= 0) return;
  ::kill(-leader, SIGKILL);
  if (DIR* proc = ::opendir("/proc")) {
    while (const dirent* entry = ::readdir(proc)) {
      char* end = nullptr;
      const long pid = std::strtol(entry->d_name, &end, 10);
      if (pid > 0 && *end == '\0' && inSession(static_cast<pid_t>(pid), leader)) ::kill(static_cast<pid_t>(pid), SIGKILL);
    }
    ::closedir(proc);
  }
}

}  // namespace mlogtest
