// mlogarch, mlogcmd and mlogbar's terminal display stopped and continued as
// a job in a real terminal (`kill -TSTP`, then `kill -CONT`): while stopped
// the terminal is in the modes it was found in, cooked and echoing, so the
// shell can be used; after SIGCONT it is raw again and the program's screen
// is drawn anew over whatever the shell drew meanwhile. A fatal signal gives
// the terminal back too, and the exit status still names the signal.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>

#include "file_helpers.h"
#include "pty_screen.h"
#include "sanitizer_build.h"
#include "temp_folder.h"
#include "terminal_modes.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using mlogtest::PtyScreen;

constexpr auto patience = 10s;  // only a hung program takes this long


bool waitFor(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
  const auto deadline = std::chrono::steady_clock::now() + timeout;
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(5ms);
  }
  return true;
}

// The process the job helper started.
pid_t jobOf(pid_t helper) {
  pid_t job = 0;
  waitFor([&] {
    std::ifstream children("/proc/" + std::to_string(helper) + "/task/" + std::to_string(helper) + "/children");
    return static_cast<bool>(children >> job);
  }, patience);
  return job;
}

// Field `n` of /proc/PID/stat counted from the state, the one after the
// name (proc(5)): 0 the state, 5 the terminal's foreground process group.
std::string statField(pid_t pid, int n) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const std::size_t at = stat.rfind(") ");  // the name may hold both
  if (at == std::string::npos) return "";
  std::istringstream fields(stat.substr(at + 2));
  std::string field;
  for (int i = 0; i <= n; ++i)
    if (!(fields >> field)) return "";
  return field;
}

char processState(pid_t pid) {
  const std::string state = statField(pid, 0);
  return state.empty() ? '?' : state[0];
}

// The process group that has the foreground of `pid`'s terminal.
pid_t foregroundGroup(pid_t pid) { return static_cast<pid_t>(std::atol(statField(pid, 5).c_str())); }

// How often the process has left the processor (proc(5): /proc/PID/status);
// a stopped one never does, so a larger count says it ran in between.
long switchesOf(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/status");
  long switches = 0;
  for (std::string line; std::getline(in, line);)
    if (line.starts_with("voluntary_ctxt_switches:") || line.starts_with("nonvoluntary_ctxt_switches:"))
      switches += std::atol(line.c_str() + line.find(':') + 1);
  return switches;
}

// Writes to the terminal as another program of the session (the shell) would.
void drawAsTheShell(pid_t job, std::string_view bytes) {
  int fd = ::open(("/proc/" + std::to_string(job) + "/fd/0").c_str(), O_WRONLY | O_NOCTTY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(::write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  ::close(fd);
}

bool raw(const termios& t) { return (t.c_lflag & (ICANON | ECHO)) == 0; }

bool anyRowHas(PtyScreen& app, const std::string& text) {
  for (int row = 1; row <= app.screen().rows(); ++row)
    if (app.rowText(row).find(text) != std::string::npos) return true;
  return false;
}

int nonBlankCells(PtyScreen& app) {
  int count = 0;
  for (int row = 1; row <= app.screen().rows(); ++row)
    for (int col = 1; col <= app.screen().cols(); ++col) count += app.cell(row, col).codepoint != U' ';
  return count;
}

struct Program {
  const char* name;
  std::vector<std::string> argv;
  mlogtest::Environment env;
  // Its screen while it waits for a key.
  std::function<bool(PtyScreen&)> waiting;
  bool altScreen;
  bool fullScreen;  // else a teletype, which shows its unfinished line again
  std::string endKey;
  int endingSignal;  // one besides SIGSEGV that it does not ignore
};

struct JobControl : ::testing::Test {
  mlogtest::TempFolder dir{"job_control"};

  void SetUp() override {
    fs::create_directories(dir / "mntdata");
    mlogtest::put(dir / "mlogbar.dat", "100 250 -40 600 0 75 320 410 90 30 500 220\r\n");
  }

  std::vector<Program> programs() const {
    const mlogtest::Environment terminalChart = {
        {"MLOG_DISPLAY", ""}, {"DISPLAY", ""}, {"WAYLAND_DISPLAY", ""}, {"MLOG_ADAPTER", "vga"}};
    return {
        {"mlogarch", {mlogtest::builtProgram("mlogarch")}, {{"COMSPEC", ""}},
         [](PtyScreen& a) { return a.rowText(5).find("Backup or Restore data files ? ") != std::string::npos; },
         false, true, "\x1B", SIGPIPE},
        // mlogcmd goes on when its output pipe is gone: SIGPIPE is ignored.
        {"mlogcmd at PAUSE", {mlogtest::builtProgram("mlogcmd"), "/C", "pause"}, {},
         [](PtyScreen& a) { return anyRowHas(a, "Press any key to continue . . ."); }, false, false, " ",
         SIGHUP},
        {"mlogbar at the terminal", {mlogtest::builtProgram("mlogbar")}, terminalChart,
         [](PtyScreen& a) { return a.altScreen() && nonBlankCells(a) > 500; }, true, true, "x", SIGPIPE},
    };
  }

  PtyScreen start(const Program& p, bool asJob) {
    std::vector<std::string> argv = p.argv;
    if (asJob) argv.insert(argv.begin(), mlogtest::builtProgram("foreground_job"));
    return PtyScreen({.argv = argv, .env = p.env, .workingDir = dir.string()});
  }
};

TEST_F(JobControl, StoppedTheShellHasItsTerminalAndContinuedTheProgramDrawsAgain) {
  for (const Program& p : programs()) {
    SCOPED_TRACE(p.name);
    PtyScreen app = start(p, true);
    ASSERT_TRUE(app.waitUntil([&] { return p.waiting(app); }, patience));
    ASSERT_TRUE(app.waitForQuiet(100ms, patience));
    const pid_t job = jobOf(app.pid());
    ASSERT_GT(job, 0);
    ASSERT_TRUE(raw(app.modes())) << "waiting for a key in raw mode";

    ::kill(job, SIGTSTP);
    ASSERT_TRUE(waitFor([&] { return processState(job) == 'T'; }, patience)) << "stopped";
    app.waitForQuiet(50ms, patience);
    mlogtest::expectTerminalRestored(app);  // cooked and echoing while stopped

    drawAsTheShell(job, "\x1B[2J\x1B[Hshell$ ");
    ASSERT_TRUE(app.waitForText(1, "shell$", patience));

    ::kill(job, SIGCONT);
    EXPECT_TRUE(app.waitUntil([&] { return raw(app.modes()) && p.waiting(app); }, patience))
        << "raw again and drawn anew: " << app.rowText(1) << "|" << app.rowText(2) << "|" << app.rowText(5);
    EXPECT_EQ(app.altScreen(), p.altScreen);
    if (p.fullScreen) {
      EXPECT_EQ(app.rowText(1).find("shell$"), std::string::npos) << "a full repaint paints over the shell";
    } else {
      EXPECT_NE(app.rowText(2).find("Press any key"), std::string::npos) << "the question again, below the shell's";
    }

    app.send(p.endKey);
    EXPECT_EQ(app.exitCode(patience), 0) << "a key still ends it";
    EXPECT_TRUE(mlogtest::modesKept(app));
  }
}

// `kill -CONT` while the shell has the terminal, and then `fg`: the shell
// only puts a running job in the foreground, so the job must not run on in
// the background without its terminal; it stops again, and `fg` continues
// it in the foreground, with its screen.
TEST_F(JobControl, ContinuedInTheBackgroundItStopsAgainUntilBroughtBack) {
  for (const Program& p : programs()) {
    SCOPED_TRACE(p.name);
    PtyScreen app = start(p, true);
    ASSERT_TRUE(app.waitUntil([&] { return p.waiting(app); }, patience));
    ASSERT_TRUE(app.waitForQuiet(100ms, patience));
    const pid_t job = jobOf(app.pid());
    ASSERT_GT(job, 0);

    ::kill(job, SIGTSTP);
    ASSERT_TRUE(waitFor([&] { return processState(job) == 'T'; }, patience)) << "stopped";
    ::kill(app.pid(), SIGUSR1);  // the shell takes the terminal
    ASSERT_TRUE(waitFor([&] { return foregroundGroup(job) == app.pid(); }, patience)) << "the shell's foreground";
    const long switches = switchesOf(job);
    ::kill(job, SIGCONT);
    EXPECT_TRUE(waitFor([&] { return switchesOf(job) > switches && processState(job) == 'T'; }, patience))
        << "continued in the background, it stops again; now " << processState(job);
    EXPECT_TRUE(mlogtest::modesKept(app)) << "and leaves the shell its modes";

    ::kill(app.pid(), SIGUSR2);  // fg: the foreground, then SIGCONT to the stopped job
    ASSERT_TRUE(waitFor([&] { return foregroundGroup(job) == job; }, patience)) << "the job's foreground";
    ::kill(job, SIGCONT);
    EXPECT_TRUE(app.waitUntil([&] { return raw(app.modes()) && p.waiting(app); }, patience))
        << "raw again and drawn anew";
    app.send(p.endKey);
    EXPECT_EQ(app.exitCode(patience), 0);
    EXPECT_TRUE(mlogtest::modesKept(app));
  }
}

TEST_F(JobControl, AFatalSignalGivesTheTerminalBack) {
  for (const Program& p : programs()) {
    for (int sig : {SIGSEGV, p.endingSignal}) {
      SCOPED_TRACE(std::string(p.name) + " " + strsignal(sig));
      PtyScreen app = start(p, false);
      ASSERT_TRUE(app.waitUntil([&] { return p.waiting(app); }, patience));
      app.signal(sig);
      auto status = app.waitForExit(patience);
      ASSERT_TRUE(status);
      EXPECT_TRUE(mlogtest::endedBySignal(sig, *status));
      mlogtest::expectTerminalRestored(app);
    }
  }
}

// Signals the kernel sends, not a process: a hangup when the terminal is
// closed, and Ctrl-C where the terminal's signal keys are on (mlogcmd's
// PAUSE). Each ends the program as the signal does; none is taken for a
// fault that would come again.
TEST_F(JobControl, ASignalFromTheTerminalEndsTheProgram) {
  for (const Program& p : programs()) {
    SCOPED_TRACE(p.name);
    PtyScreen app = start(p, false);
    ASSERT_TRUE(app.waitUntil([&] { return p.waiting(app); }, patience));
    app.hangUp();
    auto status = app.waitForExit(patience);
    ASSERT_TRUE(status) << "still running after the hangup";
    EXPECT_TRUE(mlogtest::endedBySignal(SIGHUP, *status));
  }
  const Program pause = programs()[1];
  PtyScreen app = start(pause, false);
  ASSERT_TRUE(app.waitUntil([&] { return pause.waiting(app); }, patience));
  app.send("\x03");
  auto status = app.waitForExit(patience);
  ASSERT_TRUE(status) << "still running after Ctrl-C";
  EXPECT_TRUE(mlogtest::endedBySignal(SIGINT, *status));
  EXPECT_TRUE(mlogtest::modesKept(app));
}

}  // namespace
