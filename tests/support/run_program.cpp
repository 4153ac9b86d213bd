#include "run_program.h"

#include "child_process.h"

#include <fcntl.h>
#include <grp.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace mlogtest {

namespace {

// Borrows from `strings`, which must outlive the exec; the last entry is the null that ends the
// array.
std::vector<char*> pointers(std::vector<std::string>& strings) {
  std::vector<char*> result;
  for (std::string& s : strings) result.push_back(s.data());
  result.push_back(nullptr);
  return result;
}

// Writes the whole input; a program that ends without reading it gives
// EPIPE here, never a SIGPIPE that would end the test.
void feed(int fd, const std::string& input) {
  sigset_t pipeSignal, before;
  sigemptyset(&pipeSignal);
  sigaddset(&pipeSignal, SIGPIPE);
  ::pthread_sigmask(SIG_BLOCK, &pipeSignal, &before);
  for (std::size_t done = 0; done < input.size();) {
    const ssize_t n = ::write(fd, input.data() + done, input.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    done += static_cast<std::size_t>(n);
  }
  // A SIGPIPE raised by the write is still pending and would strike as soon as the old mask
  // returns, so it is taken off first; the zero timeout makes this a check without waiting.
  const timespec now{0, 0};
  while (::sigtimedwait(&pipeSignal, nullptr, &now) == SIGPIPE) {
  }
  ::pthread_sigmask(SIG_SETMASK, &before, nullptr);
}

// A copy of the program at `path` in a new folder that everyone may enter
// and run from; returns the copy's path.
std::filesystem::path copyForEveryone(const std::string& path) {
  namespace fs = std::filesystem;
  static int made = 0;
  const fs::path folder =
      fs::temp_directory_path() / ("mlog_run_as_" + std::to_string(::getpid()) + "_" + std::to_string(made++));
  fs::remove_all(folder);
  fs::create_directory(folder);
  fs::permissions(folder, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  const fs::path target = folder / fs::path(path).filename();
  fs::copy_file(path, target);
  fs::permissions(target, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
  return target;
}

}  // namespace

Program::Program(std::string path, std::vector<std::string> args, ProgramOptions options) {
  if (options.user) {
    const std::filesystem::path copy = copyForEveryone(path);
    copyFolder_ = copy.parent_path();
    path = copy.string();
  }
  // Everything the child needs is built before fork: after it, only
  // async-signal-safe calls.
  args.insert(args.begin(), path);
  std::vector<std::string> env = childEnvironment(options.env);
  std::vector<char*> argv = pointers(args), envp = pointers(env);
  const char* folder = options.folder.empty() ? nullptr : options.folder.c_str();

  const pid_t parent = ::getpid();
  int in[2], out[2], err[2];
  if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0)
    throw std::runtime_error(std::string("pipe: ") + std::strerror(errno));
  pid_ = ::fork();
  if (pid_ < 0) throw std::runtime_error(std::string("fork: ") + std::strerror(errno));
  if (pid_ == 0) {
    ::setsid();
    dieWithParent(parent);
    ::dup2(in[0], STDIN_FILENO);
    ::dup2(out[1], STDOUT_FILENO);
    ::dup2(err[1], STDERR_FILENO);
    sigset_t none;
    sigemptyset(&none);
    ::sigprocmask(SIG_SETMASK, &none, nullptr);
    // The test runner may ignore signals; the program must not inherit that.
    for (int sig : {SIGINT, SIGQUIT, SIGTERM, SIGHUP, SIGPIPE}) ::signal(sig, SIG_DFL);
    limitFileSize(options.fileSizeLimit);
    if (options.addressSpaceLimit) limitAddressSpace(*options.addressSpaceLimit);
    if (folder != nullptr && ::chdir(folder) != 0) ::_exit(127);
    if (options.user && (::setgroups(0, nullptr) != 0 || ::setgid(*options.user) != 0 ||
                         ::setuid(*options.user) != 0))
      ::_exit(127);
    ::execve(argv[0], argv.data(), envp.data());
    ::_exit(127);
  }
  ::close(in[0]);
  ::close(out[1]);
  ::close(err[1]);
  feed(in[1], options.input);
  ::close(in[1]);
  out_ = out[0];
  err_ = err[0];
  ::fcntl(out_, F_SETFL, O_NONBLOCK);
  ::fcntl(err_, F_SETFL, O_NONBLOCK);
}

Program::~Program() {
  // Its own children too, such as a program it started that still runs.
  endSession(pid_);
  if (pid_ > 0 && !reaped_) ::waitpid(pid_, nullptr, 0);
  ::close(out_);
  ::close(err_);
  if (!copyFolder_.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(copyFolder_, ignored);
  }
}

// Takes what both streams hold now; true if anything came.
bool Program::drain(ProgramRun& run) {
  bool got = false;
  char buffer[4096];
  // Both ends are non-blocking by now: each inner loop stops at 0 (stream closed) or -1 (nothing
  // there yet), so neither stream holds up the other.
  for (auto [fd, sink] : {std::pair{out_, &run.out}, std::pair{err_, &run.err}}) {
    ssize_t n;
    while ((n = ::read(fd, buffer, sizeof buffer)) > 0) {
      sink->append(buffer, static_cast<std::size_t>(n));
      got = true;
    }
  }
  return got;
}

ProgramRun Program::finish(std::chrono::milliseconds limit, const std::function<void()>& meanwhile) {
  ProgramRun run;
  const auto deadline = std::chrono::steady_clock::now() + limit;
  for (;;) {
    if (meanwhile) meanwhile();
    pollfd streams[2] = {{out_, POLLIN, 0}, {err_, POLLIN, 0}};
    ::poll(streams, 2, 10);
    drain(run);
    int status = 0;
    if (!reaped_ && ::waitpid(pid_, &status, WNOHANG) == pid_) {
      reaped_ = true;
      // What it wrote before it ended is in the pipes; a child of its own
      // that keeps them open is not waited for.
      drain(run);
      run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
      return run;
    }
    if (std::chrono::steady_clock::now() > deadline) {
      run.timedOut = true;
      endSession(pid_);
      ::waitpid(pid_, nullptr, 0);
      reaped_ = true;
      drain(run);
      return run;
    }
  }
}

}  // namespace mlogtest
