// No process a test starts outlives it: what the program started in its
// turn ends with the test's object, a job in a process group of its own
// included, and the program ends when the test process itself is killed
// (a time limit's SIGKILL, an exit that runs no destructor).
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>

#include "pty_screen.h"
#include "run_program.h"
#include "temp_folder.h"

using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

// Ended: no such process, or a zombie that its new parent has yet to reap.
bool ended(pid_t pid) {
  std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(stat, line)) return true;
  const std::size_t afterName = line.rfind(')');
  return afterName != std::string::npos && line.compare(afterName, 3, ") Z") == 0;
}

bool endsWithin(pid_t pid, std::chrono::milliseconds limit) {
  for (const auto deadline = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(10ms))
    if (ended(pid)) return true;
  return ended(pid);
}

// The number a shell wrote into `file`, once it is there whole.
std::optional<pid_t> pidIn(const fs::path& file, std::chrono::milliseconds limit) {
  for (const auto deadline = std::chrono::steady_clock::now() + limit; std::chrono::steady_clock::now() < deadline;
       std::this_thread::sleep_for(10ms)) {
    std::ifstream in(file);
    std::string text;
    if (std::getline(in, text) && !text.empty()) return static_cast<pid_t>(std::stol(text));
  }
  return std::nullopt;
}

// A process left behind is killed here, so that a failing case leaves none.
struct Straggler {
  pid_t pid = -1;
  ~Straggler() {
    if (pid > 0 && !ended(pid)) ::kill(pid, SIGKILL);
  }
};

struct Case {
  const char* what;
  // Starts a program that leaves a sleep behind, whose pid it writes into
  // the file, and returns once the file has it; then ends the way the case
  // is about. Returns the sleep's pid.
  std::function<std::optional<pid_t>(const fs::path& file)> startAndEnd;
};

const std::string writePid = "echo $$ >\"$0.part\" && mv \"$0.part\" \"$0\"; ";

TEST(ChildProcess, NothingAProgramStartedOutlivesTheTest) {
  const Case cases[] = {
      {"a program's own child, when the Program goes",
       [](const fs::path& file) {
         mlogtest::Program shell("/bin/sh", {"-c", "sh -c '" + writePid + "exec sleep 60' \"$0\" & wait", file.string()});
         return pidIn(file, 10s);
       }},
      {"a job in a process group of its own that ignores the hangup, when the PtyScreen goes",
       [](const fs::path& file) {
         mlogtest::PtyScreen app({.argv = {mlogtest::builtProgram("foreground_job"), "/bin/sh", "-c",
                                           "trap '' HUP; " + writePid + "exec sleep 60", file.string()}});
         return pidIn(file, 10s);
       }},
      {"a program, when the test process is killed",
       [](const fs::path& file) -> std::optional<pid_t> {
         const pid_t test = ::fork();
         if (test < 0) return std::nullopt;
         if (test == 0) {  // stands for the test process: runs the program, then waits to be killed
           mlogtest::Program sleeper("/bin/sh", {"-c", writePid + "exec sleep 60", file.string()});
           ::pause();
           ::_exit(0);
         }
         const std::optional<pid_t> pid = pidIn(file, 10s);
         ::kill(test, SIGKILL);
         ::waitpid(test, nullptr, 0);
         return pid;
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const mlogtest::TempFolder dir("child_process");
    Straggler sleep{};
    const std::optional<pid_t> pid = c.startAndEnd(dir / "pid");
    ASSERT_TRUE(pid) << "the program never wrote its pid";
    sleep.pid = *pid;
    EXPECT_TRUE(endsWithin(*pid, 5s)) << "process " << *pid << " still runs";
  }
}

}  // namespace
