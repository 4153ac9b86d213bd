// The installed programs, from the folder named by MLOG_INSTALLED_BIN, run
// in a workspace elsewhere as a user runs them: mlogarch to its menu and out
// with Esc, mlogcmd on a batch file, mlogbar to a PNG and to the terminal.
// What the layout must give: mlogarch finds mlogcmd beside itself, mlogbar
// finds its display modules from its own folder, and every program tells
// this version.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "chart_picture.h"
#include "file_helpers.h"
#include "mlog_version.h"
#include "pty_screen.h"
#include "terminal_modes.h"
#include "run_program.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using mlogtest::put;
using mlogtest::slurp;

constexpr auto patience = 10s;

struct InstalledPrograms : ::testing::Test {
  fs::path bin;
  mlogtest::TempFolder work{"installed_programs"};

  void SetUp() override {
    const char* folder = std::getenv("MLOG_INSTALLED_BIN");
    ASSERT_TRUE(folder != nullptr && *folder != '\0') << "MLOG_INSTALLED_BIN names the installed programs' folder";
    bin = folder;
  }

  std::string program(const char* name) const { return (bin / name).string(); }

};

TEST_F(InstalledPrograms, EachTellsThisVersion) {
  for (const char* name : {"mlogarch", "mlogcmd", "mlogbar"}) {
    auto run = mlogtest::runProgram(program(name), {"--version"}, {.folder = work});
    EXPECT_EQ(run.exitCode, 0) << name;
    EXPECT_EQ(run.out, std::string(name) + " " MLOG_VERSION "\n");
  }
}

TEST_F(InstalledPrograms, MlogcmdRunsABatchFile) {
  put(work / "src/LOG.DAT", "log records\r\n");
  fs::create_directories(work / "a");
  put(work / "SAVE.BAT", "@ECHO OFF\r\nMD A:\\KEEP\r\nCOPY SRC\\*.DAT A:\\KEEP\r\nIF EXIST A:\\KEEP\\LOG.DAT ECHO saved\r\n");
  auto run = mlogtest::runProgram(program("mlogcmd"), {"/C", "SAVE"},
                                  {.folder = work, .env = {{"MLOG_DRIVE_A", (work / "a").string()}}});
  EXPECT_EQ(run.exitCode, 0) << run.out;
  EXPECT_NE(run.out.find("1 file(s) copied"), std::string::npos) << run.out;
  EXPECT_NE(run.out.find("saved"), std::string::npos) << run.out;
  EXPECT_EQ(slurp(work / "a/KEEP/LOG.DAT"), "log records\r\n");
}

TEST_F(InstalledPrograms, MlogbarDrawsItsChartToAPng) {
  put(work / "mlogbar.dat", "82.40 15.00 18.95 64.50 0 12.00 230.10 45.00 9.99 120.00 33.30 75.25\r\n");
  auto run = mlogtest::runProgram(program("mlogbar"), {},
                                  {.folder = work, .env = {{"MLOG_DISPLAY", "png:" + (work / "year.png").string()}}});
  EXPECT_EQ(run.exitCode, 0);
  auto picture = mlogtest::readPng((work / "year.png").string());
  ASSERT_TRUE(picture.has_value()) << "no PNG written";
  EXPECT_EQ(picture->width, 640);
  EXPECT_EQ(picture->height, 480);
  EXPECT_EQ(mlogtest::findText(*picture, "MOTORLOG V3.1", 16, mlogtest::yellow).size(), 1U);
}

TEST_F(InstalledPrograms, MlogbarFindsItsTerminalModule) {
  put(work / "mlogbar.dat", "100 250 40 600 0 75 320 410 90 30 500 220\r\n");
  mlogtest::PtyScreen app({.argv = {program("mlogbar")},
                          .env = {{"MLOG_DISPLAY", "terminal"}, {"MLOG_ADAPTER", "vga"}},
                          .workingDir = work.string()});
  ASSERT_TRUE(app.waitUntil([&] { return app.altScreen() && app.bytesWritten() > 2000; }, patience))
      << app.transcript();
  ASSERT_TRUE(app.waitForQuiet(300ms, patience));
  app.send("x");
  EXPECT_EQ(app.exitCode(patience), 0);
  EXPECT_FALSE(app.altScreen());
  EXPECT_TRUE(mlogtest::modesKept(app));
}

TEST_F(InstalledPrograms, MlogarchShowsItsMenuAndEscLeaves) {
  put(work / "mntdata/SERVICE.DAT", "1,03/12/1990,Oil and filter,18.95\r\n");
  mlogtest::PtyScreen app({.argv = {program("mlogarch")},
                          .env = {{"MLOG_DRIVE_A", (work / "a").string()}, {"COMSPEC", ""}},
                          .workingDir = work.string()});
  ASSERT_TRUE(app.waitForText(5, "Backup or Restore data files ?", patience)) << app.transcript();
  app.send("\x1B");
  EXPECT_EQ(app.exitCode(patience), 0);
  EXPECT_TRUE(mlogtest::modesKept(app));
  // It wrote its scripts, to run them through the mlogcmd beside it.
  EXPECT_TRUE(fs::is_regular_file(work / "mlogback.bat"));
  EXPECT_TRUE(fs::is_regular_file(work / "mlogrest.bat"));
}

}  // namespace
