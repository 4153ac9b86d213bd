// Ctrl-C in a batch job, end to end in a pseudo-terminal read back by
// libvterm: mlogcmd asks "Terminate batch job (Y/N)?" as DOS does, Y ends
// the job and N goes on with the next line, the terminal's modes as they
// were either way; typed at PAUSE, or sent as the interrupt signal while
// the batch runs. Under mlogarch, which runs mlogcmd on its own terminal,
// the answer comes from the user's keys, and N at the backup script's
// PAUSE still runs its last CLS.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>

#include "file_helpers.h"
#include "mlogarch_workspace.h"
#include "pty_screen.h"
#include "terminal_modes.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
constexpr auto patience = 5s;

bool anywhere(mlogtest::PtyScreen& app, const std::string& text) {
  return app.waitUntil(
      [&] {
        for (int row = 1; row <= 25; ++row)
          if (app.rowCp437(row).find(text) != std::string::npos) return true;
        return false;
      },
      patience);
}

bool nowhere(const mlogtest::PtyScreen& app, const std::string& text) {
  for (int row = 1; row <= 25; ++row)
    if (app.rowCp437(row).find(text) != std::string::npos) return false;
  return true;
}

TEST(BatchBreak, CtrlCInABatchJobAsksAndTheAnswerDecides) {
  struct Case {
    const char* name;
    std::function<void(mlogtest::PtyScreen&)> interrupt;  // at the PAUSE
    std::string answer;
    bool goesOn;
  };
  const Case cases[] = {
      {"Ctrl-C typed at PAUSE, N", [](mlogtest::PtyScreen& app) { app.send("\x03"); }, "n", true},
      {"Ctrl-C typed at PAUSE, Y", [](mlogtest::PtyScreen& app) { app.send("\x03"); }, "Y", false},
      // The signal noted while a key is awaited: the key ends PAUSE, and
      // the question comes before the next line.
      {"the interrupt signal, then a key, N",
       [](mlogtest::PtyScreen& app) {
         app.signal(SIGINT);
         app.send("x");
       },
       "N", true},
      {"the interrupt signal, then a key, Y",
       [](mlogtest::PtyScreen& app) {
         app.signal(SIGINT);
         app.send("x");
       },
       "y", false},
  };
  const mlogtest::TempFolder dir("batch_break");
  mlogtest::put(dir / "RUN.BAT", "@echo off\r\necho before\r\npause\r\necho after the pause\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    mlogtest::PtyScreen app({.argv = {mlogtest::builtProgram("mlogcmd"), "/C", "run"}, .workingDir = dir.string()});
    ASSERT_TRUE(anywhere(app, "Press any key to continue"));
    c.interrupt(app);
    ASSERT_TRUE(anywhere(app, "Terminate batch job (Y/N)?"));
    EXPECT_TRUE(app.running()) << "Ctrl-C asks; it ends nothing by itself";
    app.send(c.answer);
    EXPECT_EQ(app.exitCode(patience), 0);
    EXPECT_EQ(!nowhere(app, "after the pause"), c.goesOn);
    EXPECT_TRUE(mlogtest::modesKept(app));
  }
}

struct BatchBreakUnderMlogarch : mlogtest::MlogarchWorkspace {
  BatchBreakUnderMlogarch() : MlogarchWorkspace("batch_break_mlogarch") {}
};

TEST_F(BatchBreakUnderMlogarch, TheUsersKeysAnswerAndNRunsTheLastCls) {
  for (const std::string answer : {"n", "y"}) {
    SCOPED_TRACE(answer);
    fs::remove_all(driveA / "mntdata");
    mlogtest::put(data / "LOG.DAT", "log records");
    start();
    ASSERT_NO_FATAL_FAILURE(reachDrivePrompt("B", "LOG.DAT"));
    app->send("A\r");
    ASSERT_TRUE(anywhere("Backup Complete"));
    ASSERT_TRUE(anywhere("Press any key to continue"));
    app->send("\x03");
    ASSERT_TRUE(anywhere("Terminate batch job (Y/N)?"));
    app->send(answer);
    EXPECT_EQ(app->exitCode(patience), 0);
    // N: the line after PAUSE, the script's last CLS, has cleared the screen.
    EXPECT_EQ(nowhere(*app, "Backup Complete"), answer == "n");
    mlogtest::expectTerminalRestored(*app);
    EXPECT_EQ(mlogtest::slurp(driveA / "mntdata/LOG.DAT"), "log records");
  }
}

}  // namespace
