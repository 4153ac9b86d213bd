#pragma once
// An X server of the test's own (Xvfb), for tests of the window display.
// Xvfb picks a free display itself and writes its number to the pipe given
// with -displayfd once it accepts connections; every wait here is bounded,
// and so is every file it writes (the file-size limit of program_limits.h).
// It runs with -noreset, as a desktop's server in effect does (its window
// manager is always a client): by default Xvfb resets when its last client
// leaves, and closes every connection still being set up then. mlogbar's
// display probe, the server's first client, is such a last client: a
// connection opened a moment later (the window's, or the test's own) would
// be cut.
//
//     if (!mlogtest::xvfbInstalled()) GTEST_SKIP() << "Xvfb is not installed";
//     mlogtest::VirtualX x("1280x1024x24");
//     if (!x.ready()) GTEST_SKIP() << "Xvfb gave no display number";
//     ... DISPLAY=x.display() ...
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "child_environment.h"
#include "child_process.h"
#include "program_limits.h"

namespace mlogtest {

// Where Xvfb is installed; "" when it is not.
inline std::string xvfbPath() {
  for (const char* dir : {"/usr/bin", "/usr/local/bin", "/bin"})
    if (const std::string path = std::string(dir) + "/Xvfb"; std::filesystem::exists(path)) return path;
  return "";
}
inline bool xvfbInstalled() { return !xvfbPath().empty(); }

class VirtualX {
 public:
  // `screen`: WIDTHxHEIGHTxDEPTH of screen 0.
  explicit VirtualX(const std::string& screen = "1024x768x24") {
    int ready[2];
    if (::pipe2(ready, O_CLOEXEC) != 0) return;
    // The child's end, open across exec (dup2 onto another number clears close-on-exec).
    const int readyFd = ready[1] == 3 ? 4 : 3;
    const std::string readyArg = std::to_string(readyFd);
    const std::string program = xvfbPath();
    const char* argv[] = {"Xvfb", "-displayfd", readyArg.c_str(), "-screen", "0", screen.c_str(),
                          "-nolisten", "tcp", "-noreset", nullptr};
    std::vector<std::string> env = childEnvironment({});
    std::vector<char*> envp;
    for (std::string& entry : env) envp.push_back(entry.data());
    envp.push_back(nullptr);
    const pid_t parent = ::getpid();
    const pid_t child = program.empty() ? -1 : ::fork();
    if (child == 0) {  // only async-signal-safe calls from here
      ::setsid();
      dieWithParent(parent);
      if (const int null = ::open("/dev/null", O_WRONLY); null >= 0 && null != STDERR_FILENO) {
        ::dup2(null, STDERR_FILENO);
        if (null != readyFd) ::close(null);  // else the dup2 below takes its number
      }
      ::dup2(ready[1], readyFd);
      limitFileSize(defaultFileSizeLimit);
      ::execve(program.c_str(), const_cast<char**>(argv), envp.data());
      ::_exit(127);
    }
    pid_ = child > 0 ? child : 0;
    ::close(ready[1]);
    number_ = pid_ != 0 ? readNumber(ready[0], std::chrono::seconds(10)) : "";
    ::close(ready[0]);
  }
  ~VirtualX() {
    if (pid_ == 0) return;
    ::kill(pid_, SIGCONT);  // in case a test stopped it
    ::kill(pid_, SIGTERM);
    for (int i = 0; i < 100; ++i) {
      if (::waitpid(pid_, nullptr, WNOHANG) == pid_) return;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    endSession(pid_);
    ::waitpid(pid_, nullptr, 0);
  }
  VirtualX(const VirtualX&) = delete;
  VirtualX& operator=(const VirtualX&) = delete;

  bool ready() const { return !number_.empty(); }
  // The value for DISPLAY: ":N".
  std::string display() const { return ":" + number_; }
  // For a test that stops the server to see what a hung one does.
  pid_t pid() const { return pid_; }
  // Ends the server at once, as a crash or the end of a desktop session would.
  void kill() {
    if (pid_ == 0) return;
    ::kill(pid_, SIGKILL);
    ::waitpid(pid_, nullptr, 0);
    pid_ = 0;
  }

 private:
  // The display number up to its newline; "" if none came within `limit`.
  static std::string readNumber(int fd, std::chrono::milliseconds limit) {
    std::string text;
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (text.find('\n') == std::string::npos) {
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      pollfd p{fd, POLLIN, 0};
      if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return "";
      char buffer[16];
      const ssize_t n = ::read(fd, buffer, sizeof buffer);
      if (n <= 0) return "";  // Xvfb ended without a display
      text.append(buffer, static_cast<std::size_t>(n));
    }
    text.erase(text.find('\n'));
    return text.find_first_not_of("0123456789") == std::string::npos ? text : "";
  }

  pid_t pid_ = 0;
  std::string number_;
};

}  // namespace mlogtest
