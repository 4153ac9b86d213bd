#pragma once
// What the benchmarks that time whole programs share: a program run to its
// end in a folder (its standard input and output /dev/null, or the output
// where the benchmark wants it), the medians and percentiles of the times,
// and rivals timed in rounds that rotate which one goes first, reported as
// medians and as ratios against their targets.
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

extern char** environ;

namespace bench {

struct RunOptions {
  std::filesystem::path folder = ".";
  std::vector<std::string> env{};    // NAME=value, each in place of our own variable of that name
  std::string output = "/dev/null";  // standard output; standard input is /dev/null, standard error ours
  std::function<void()> meanwhile{};  // when given, called over and over while the program runs
};

struct RunResult {
  bool started = false;  // false: it could not be run (said on standard error)
  int exitCode = -1;     // -1 when a signal ended it
  double seconds = 0;    // from its start to its end
  bool succeeded() const { return started && exitCode == 0; }
};

// Runs `argv` (argv[0] looked up in PATH) and waits for its end.
inline RunResult runProgram(const std::vector<std::string>& argv, const RunOptions& options = {}) {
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
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, options.output.c_str(), O_WRONLY | O_NOCTTY, 0);
  posix_spawn_file_actions_addchdir_np(&actions, options.folder.c_str());
  RunResult run;
  const auto start = std::chrono::steady_clock::now();
  pid_t pid = 0;
  const int spawned = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), envp.data());
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    std::fprintf(stderr, "%s: %s\n", args[0], std::strerror(spawned));
    return run;
  }
  run.started = true;
  int status = 0;
  while (::waitpid(pid, &status, options.meanwhile ? WNOHANG : 0) == 0) options.meanwhile();
  run.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
  run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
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
