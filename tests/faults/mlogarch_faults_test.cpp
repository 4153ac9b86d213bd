// The real mlogarch in a pseudo-terminal when the world misbehaves: killed
// politely at each prompt, its terminal shrunk below 80x25 and grown back,
// started with standard input closed. The terminal always comes back as it
// was, the scripts stay whole, and nothing hangs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>

#include "file_helpers.h"
#include "mlogarch_workspace.h"
#include "run_program.h"
#include "written_scripts.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using mlogtest::put;
using mlogtest::slurp;

struct MlogarchFaults : mlogtest::MlogarchWorkspace {
  MlogarchFaults() : MlogarchWorkspace("mlogarch_faults") {}

  fs::path expected = dir / "expected";

  void SetUp() override {
    MlogarchWorkspace::SetUp();
    put(data / "LOG.DAT", "log records");
    fs::create_directories(expected);
    mlogtest::writeScripts(expected);
  }

  // The terminal as before the program: modes, main screen, cursor shown.
  void expectTerminalRestored() {
    termios now = app->modes(), before = app->initialModes();
    EXPECT_EQ(now.c_iflag, before.c_iflag);
    EXPECT_EQ(now.c_oflag, before.c_oflag);
    EXPECT_EQ(now.c_lflag, before.c_lflag);
    EXPECT_EQ(now.c_cflag, before.c_cflag);
    EXPECT_FALSE(app->altScreen());
    EXPECT_TRUE(app->cursor().visible);
  }
  void expectScriptsWhole() {
    EXPECT_EQ(slurp(dir / "mlogback.bat").size(), 272u);
    EXPECT_EQ(slurp(dir / "mlogrest.bat").size(), 328u);
    EXPECT_EQ(slurp(dir / "mlogback.bat"), slurp(expected / "mlogback.bat"));
    EXPECT_EQ(slurp(dir / "mlogrest.bat"), slurp(expected / "mlogrest.bat"));
  }
};

TEST_F(MlogarchFaults, SigtermAndSighupAtEachPromptRestoreTheTerminal) {
  struct Prompt {
    std::string name;
    std::string keys;  // typed after the menu shows
    int row, col;
    std::string text;  // what the prompt shows once reached
  };
  const std::vector<Prompt> prompts = {
      {"menu", "", 5, 23, "Backup or Restore data files ? "},
      {"file name", "B\r", 5, 23, "Enter DOS file name(s) to backup"},
      {"backup drive", "B\rLOG.DAT\r", 6, 25, "backup to A or B ==> "},
      {"restore drive", "R\rLOG.DAT\r", 6, 25, "restore from A or B ==> "},
  };
  for (int signalNumber : {SIGTERM, SIGHUP}) {
    for (const Prompt& prompt : prompts) {
      SCOPED_TRACE(prompt.name + (signalNumber == SIGTERM ? " SIGTERM" : " SIGHUP"));
      start();
      ASSERT_TRUE(atMenu());
      app->send(prompt.keys);
      ASSERT_TRUE(shows(prompt.row, prompt.col, prompt.text));
      app->signal(signalNumber);
      auto status = app->waitForExit(patience);
      ASSERT_TRUE(status.has_value()) << "still running";
      bool clean = (WIFEXITED(*status) && WEXITSTATUS(*status) == 0) ||
                   (WIFSIGNALED(*status) && WTERMSIG(*status) == signalNumber && !WCOREDUMP(*status));
      EXPECT_TRUE(clean) << "wait status " << *status;
      expectTerminalRestored();
      expectScriptsWhole();
      EXPECT_FALSE(fs::exists(driveA / "mntdata"));
    }
  }
}

TEST_F(MlogarchFaults, TerminalShrunkBelow80x25AndGrownBackIsRedrawnWhole) {
  start();
  ASSERT_TRUE(atMenu());
  app->send("B\r");
  ASSERT_TRUE(shows(5, 23, "Enter DOS file name(s) to backup"));
  ASSERT_TRUE(app->waitForQuiet(200ms, patience));
  std::vector<std::string> before;
  for (int row = 1; row <= 25; ++row) before.push_back(app->rowText(row));

  for (auto [rows, cols] : {std::pair{24, 80}, std::pair{25, 79}, std::pair{10, 30}, std::pair{1, 1}}) {
    SCOPED_TRACE(std::to_string(rows) + "x" + std::to_string(cols));
    app->resize(rows, cols);
    app->waitForQuiet(100ms, patience);
    ASSERT_TRUE(app->running());
    app->resize(25, 80);
    EXPECT_TRUE(app->waitUntil(
        [&] {
          for (int row = 1; row <= 25; ++row)
            if (app->rowText(row) != before[static_cast<std::size_t>(row - 1)]) return false;
          return true;
        },
        patience));
  }
  // Still at the prompt, and it still works.
  app->send("LOG.DAT\r");
  ASSERT_TRUE(shows(6, 25, "backup to A or B ==> "));
  app->send("\x1b");
  ASSERT_TRUE(shows(5, 23, "Enter DOS file name(s) to backup"));
  app->send("\x1b");
  ASSERT_TRUE(atMenu());
  app->send("\x1b");
  EXPECT_EQ(app->exitCode(patience), 0);
  expectTerminalRestored();
}

// The keyboard is then the terminal itself: a whole backup still runs, and
// its script child, which has no standard input either, ends too. No key
// is typed after the drive letter: a PAUSE that waited for one on the
// terminal would keep mlogarch running past the patience.
TEST_F(MlogarchFaults, ClosedStandardInputStillRunsABackupToItsEnd) {
  start(driveA, {"/bin/sh", "-c", "exec \"$0\" 0<&-", mlogtest::builtProgram("mlogarch")});
  ASSERT_TRUE(atMenu());
  app->send("B\r");
  ASSERT_TRUE(shows(5, 23, "Enter DOS file name(s) to backup"));
  app->send("LOG.DAT\r");
  ASSERT_TRUE(shows(6, 25, "backup to A or B ==> "));
  app->send("A\r");
  // The script's PAUSE reads no key from a closed standard input: it goes
  // on by itself, and mlogarch ends.
  auto status = app->waitForExit(patience);
  ASSERT_TRUE(status.has_value()) << "still running with no key typed: the PAUSE waits";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_NE(app->transcript().find("Press any key to continue . . ."), std::string::npos)
      << "the script never reached its PAUSE";
  expectTerminalRestored();
  EXPECT_EQ(slurp(driveA / "mntdata/LOG.DAT"), "log records");
}

// With no terminal at all (no controlling one, standard input closed,
// output a pipe) it says so and ends at once.
TEST_F(MlogarchFaults, NoTerminalAtAllEndsAtOnce) {
  auto run = mlogtest::runProgram("/bin/sh", {"-c", "exec setsid -w \"$0\" 0<&- 2>&1", MLOGARCH_PATH},
                                  {.folder = dir, .env = {{"MLOG_DRIVE_A", driveA.string()}}});
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.out.find("mlogarch: cannot use the terminal"), std::string::npos) << run.out;
  EXPECT_FALSE(fs::exists(driveA / "mntdata"));
}

}  // namespace
