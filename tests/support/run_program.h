#pragma once
// Runs a program of the build in a folder with extra environment, given
// standard input, and collects standard output. Every wait is bounded: a
// program still running after the limit is killed and the test fails.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

extern char** environ;

namespace testing_support {

struct ProgramRun {
  std::string out;
  int exitCode = -1;
  bool timedOut = false;
};

class Program {
 public:
  Program(std::string path, std::vector<std::string> args, std::filesystem::path folder,
          std::map<std::string, std::string> env, const std::string& input = {}) {
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
      std::string entry = *e;
      std::string name = entry.substr(0, entry.find('='));
      if (!env.count(name)) envStrings.push_back(entry);
    }
    for (auto& [name, value] : env)
      if (value != "<unset>") envStrings.push_back(name + "=" + value);
    args.insert(args.begin(), path);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    int in[2], out[2];
    if (::pipe(in) != 0 || ::pipe(out) != 0) std::abort();
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, in[0], 0);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, in[1]);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addchdir_np(&actions, folder.c_str());
    if (::posix_spawn(&pid_, path.c_str(), &actions, nullptr, argv.data(), envp.data()) != 0) pid_ = -1;
    posix_spawn_file_actions_destroy(&actions);
    ::close(in[0]);
    ::close(out[1]);
    if (!input.empty() && ::write(in[1], input.data(), input.size()) < 0) {
    }
    ::close(in[1]);
    out_ = out[0];
    ::fcntl(out_, F_SETFL, O_NONBLOCK);
  }
  ~Program() {
    if (pid_ > 0 && !reaped_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(out_);
  }

  pid_t pid() const { return pid_; }

  // Waits for the end, reading the output; kills the program after `limit`.
  ProgramRun finish(std::chrono::seconds limit = std::chrono::seconds(60)) {
    ProgramRun run;
    auto deadline = std::chrono::steady_clock::now() + limit;
    for (;;) {
      pollfd p{out_, POLLIN, 0};
      ::poll(&p, 1, 50);
      char buffer[4096];
      ssize_t n;
      while ((n = ::read(out_, buffer, sizeof buffer)) > 0) run.out.append(buffer, static_cast<std::size_t>(n));
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        reaped_ = true;
        while ((n = ::read(out_, buffer, sizeof buffer)) > 0) run.out.append(buffer, static_cast<std::size_t>(n));
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return run;
      }
      if (std::chrono::steady_clock::now() > deadline) {
        run.timedOut = true;
        return run;
      }
    }
  }

 private:
  pid_t pid_ = -1;
  int out_ = -1;
  bool reaped_ = false;
};

inline ProgramRun runProgram(const std::string& path, std::vector<std::string> args,
                             const std::filesystem::path& folder, std::map<std::string, std::string> env,
                             const std::string& input = {}) {
  return Program(path, std::move(args), folder, std::move(env), input).finish();
}

}  // namespace testing_support
