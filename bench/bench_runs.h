#pragma once
// What the benchmarks that time whole programs share: a program run to its
// end in a folder (its standard input and output /dev/null, or the output
// where the benchmark wants it), bounded as the tests' programs are (the
// file-size limit, and a deadline at which it is killed); the medians and
// percentiles of the times; and rivals timed in rounds that rotate which
// one goes first, reported as medians and as ratios against their targets.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "program_limits.h"

extern char** environ;

namespace bench {

// Long enough for the largest work a benchmark gives one program (a
// gigabyte copied and flushed), and still an end to a run that hangs.
inline constexpr std::chrono::minutes defaultDeadline{10};

struct RunOptions {
  std::filesystem::path folder = ".";
  std::vector<std::string> env{};    // NAME=value, each in place of our own variable of that name
  std::string output = "/dev/null";  // standard output; standard input is /dev/null, standard error ours
  std::function<void()> meanwhile{};  // when given, called over and over while the program runs
  std::chrono::milliseconds deadline = defaultDeadline;  // then it is killed
  std::uint64_t fileSizeLimit = mlogtest::defaultFileSizeLimit;
};

struct RunResult {
  bool started = false;   // false: it could not be run (said on standard error)
  bool timedOut = false;  // killed at the deadline (said on standard error)
  int exitCode = -1;      // -1 when a signal ended it
  double seconds = 0;     // from its start to its end
  bool succeeded() const { return started && !timedOut && exitCode == 0; }
};

namespace detail {

// In the child between fork and exec: opens `path` as descriptor `fd`.
inline bool openAs(const char* path, int flags, int fd) {
  const int opened = ::open(path, flags);
  if (opened < 0 || opened == fd) return opened == fd;
  const bool moved = ::dup2(opened, fd) == fd;
  ::close(opened);
  return moved;
}

}  // namespace detail

// Runs `argv` (argv[0] looked up in PATH) under the file-size limit and
// waits for its end, or kills it at the deadline.
inline RunResult runProgram(const std::vector<std::string>& argv, const RunOptions& options = {}) {
  // All the child needs is made before fork: after it, only
  // async-signal-safe calls.
  std::vector<char*> args;
  for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
  args.push_back(nullptr);
  // The given variables, then the rest of ours: a variable given wins.
  std::vector<char*> envp;
  for (const std::string& e : options.env) envp.push_back(const_cast<char*>(e.c_str()));
  for (char** e = environ; *e != nullptr; ++e) {
    const std::string_view entry = *e;
    const bool replaced = std::any_of(options.env.begin(), options.env.end(), [&](const std::string& mine) {
      return entry.substr(0, entry.find('=') + 1) == mine.substr(0, mine.find('=') + 1);
    });
    if (!replaced) envp.push_back(*e);
  }
  envp.push_back(nullptr);
  RunResult run;
  // The child writes its errno here when it cannot run the program; the
  // exec closes it unwritten.
  int execError[2];
  if (::pipe2(execError, O_CLOEXEC) != 0) {
    std::perror("pipe");
    return run;
  }
  const auto start = std::chrono::steady_clock::now();
  const pid_t pid = ::fork();
  int error = pid < 0 ? errno : 0;
  if (pid == 0) {
    ::close(execError[0]);
    if (detail::openAs("/dev/null", O_RDONLY, 0) && detail::openAs(options.output.c_str(), O_WRONLY | O_NOCTTY, 1) &&
        ::chdir(options.folder.c_str()) == 0) {
      mlogtest::limitFileSize(options.fileSizeLimit);
      ::execvpe(args[0], args.data(), envp.data());
    }
    const int failure = errno;
    [[maybe_unused]] const ssize_t told = ::write(execError[1], &failure, sizeof failure);
    ::_exit(127);
  }
  ::close(execError[1]);
  if (pid > 0 && ::read(execError[0], &error, sizeof error) == sizeof error) ::waitpid(pid, nullptr, 0);
  ::close(execError[0]);
  if (error != 0) {
    std::fprintf(stderr, "%s: %s\n", args[0], std::strerror(error));
    return run;
  }
  run.started = true;

  // Without work to do meanwhile, we sleep on the process's descriptor
  // until it ends (by its system call: the C++ declaration of glibc 2.36
  // does not link).
  const int ended = options.meanwhile ? -1 : static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
  const auto deadline = start + options.deadline;
  int status = 0;
  while (::waitpid(pid, &status, WNOHANG) == 0) {
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
    if (left.count() <= 0) {
      ::kill(pid, SIGKILL);
      ::waitpid(pid, &status, 0);
      run.timedOut = true;
      std::fprintf(stderr, "%s: still running after %g s; killed\n", args[0],
                   std::chrono::duration<double>(options.deadline).count());
      break;
    }
    if (options.meanwhile) {
      options.meanwhile();
    } else {
      pollfd end{ended, POLLIN, 0};
      ::poll(&end, 1, ended < 0 ? 1 : static_cast<int>(std::min<long long>(left.count(), 60'000)));
    }
  }
  if (ended >= 0) ::close(ended);
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  if (!run.timedOut) run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  return run;
}

// For a step the figures rest on: a program that fails ends the benchmark.
inline void runOrExit(const std::vector<std::string>& argv, const std::filesystem::path& folder = ".") {
  RunOptions options;
  options.folder = folder;
  if (!runProgram(argv, options).succeeded()) {
    std::fprintf(stderr, "%s failed\n", argv.front().c_str());
    std::exit(1);
  }
}

inline double seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Of an even count, the mean of the middle two; 0 of none.
inline double median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  const std::size_t n = values.size();
  return n == 0 ? 0 : n % 2 == 1 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// The value at fraction `p` of the sorted values (nearest rank); -1 of none.
inline double percentile(std::vector<double> values, double p) {
  if (values.empty()) return -1;
  std::sort(values.begin(), values.end());
  return values[static_cast<std::size_t>(p * static_cast<double>(values.size() - 1) + 0.5)];
}

struct Rival {
  std::string name;
  std::function<double()> timed;  // one run from a fresh start, in seconds
  std::vector<double> seconds{};
};

// How a comparison prints its figures: the unit, how many of it make a
// second, the decimals, and the widths of the rivals' names in the lines of
// medians and of ratios.
struct ReportFormat {
  const char* unit;
  double perSecond;
  int decimals;
  int nameWidth;
  int ratioNameWidth;
};

// Each round runs every rival once, a different one first each round. Then
// the medians, and the first rival's against each target's rival: at most
// that ratio, or a target of 0 for a ratio only reported.
inline void compare(const char* title, std::vector<Rival>& rivals, int rounds,
                    const std::vector<std::pair<std::string, double>>& targets, const ReportFormat& format) {
  for (int round = 0; round < rounds; ++round)
    for (std::size_t k = 0; k < rivals.size(); ++k) {
      Rival& r = rivals[(k + static_cast<std::size_t>(round)) % rivals.size()];
      r.seconds.push_back(r.timed());
    }
  std::printf("%s, %d rounds\n", title, rounds);
  for (const Rival& r : rivals)
    std::printf("  %-*s median %8.*f %s\n", format.nameWidth, r.name.c_str(), format.decimals,
                format.perSecond * median(r.seconds), format.unit);
  const double ours = median(rivals[0].seconds);
  for (const auto& [rival, target] : targets) {
    const std::string& name = rival;  // a structured binding cannot be captured before C++20's P1091 lands in clang
    const double theirs =
        median(std::find_if(rivals.begin(), rivals.end(), [&](const Rival& r) { return r.name == name; })->seconds);
    const double ratio = ours / theirs;
    if (target == 0)
      std::printf("  %s / %-*s %5.2fx  (reported)\n", rivals[0].name.c_str(), format.ratioNameWidth, rival.c_str(),
                  ratio);
    else
      std::printf("  %s / %-*s %5.2fx  (target <= %.2fx) %s\n", rivals[0].name.c_str(), format.ratioNameWidth,
                  rival.c_str(), ratio, target, ratio <= target ? "met" : "NOT MET");
  }
}

}  // namespace bench
