// mlogcmd.exe end to end on a console window of its own, driven by the
// console harness: a batch file that copies onto drive A: (a folder of the
// test's own, with_wine_drives.sh) and PAUSEs, answered by a key record;
// what it prints read back from the cells, its exit code, and the console's
// modes given back after each key it read.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "console_session.h"
#include "file_helpers.h"
#include "temp_folder.h"

namespace mlogtest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
constexpr auto patience = 20s;

TEST(MlogcmdConsole, ABatchCopiesOntoAPausesForAKeyAndGivesTheConsoleBack) {
  const char* drives = std::getenv("MLOG_TEST_DRIVES");
  ASSERT_NE(drives, nullptr) << "run through with_wine_drives.sh";
  const fs::path driveA = windowsPath(std::string(drives) + "/drive-a");
  OwnConsole console;
  console.fill(L'.', 0x07);
  TempFolder dir("mlogcmd_console_session_test");
  put(dir / "IN.TXT", "fuel 12.4\r\n");
  put(dir / "T.BAT", "@echo off\r\ncopy IN.TXT A:\\\r\npause\r\necho after\r\n");
  const ConsoleLook before = console.look();

  ConsoleSession app(console, {.argv = {windowsPath(MLOG_MLOGCMD), L"/C", L"T.BAT"},
                               .workingDir = dir.path().wstring(),
                               .env = {{L"MLOG_DRIVE_A", L""}, {L"MLOG_DRIVE_B", L""}}});
  ASSERT_TRUE(app.waitForTextAnywhere(L"Press any key to continue . . .", patience)) << console.screenText();
  EXPECT_TRUE(app.waitForTextAnywhere(L"1 file(s) copied", patience));
  EXPECT_EQ(slurp(driveA / "IN.TXT"), "fuel 12.4\r\n");
  EXPECT_FALSE(app.waitForTextAnywhere(L"after", 300ms)) << "PAUSE did not wait";
  app.send(press(space));
  EXPECT_TRUE(app.waitForTextAnywhere(L"after", patience)) << console.screenText();
  EXPECT_EQ(app.exitCode(patience), 0);
  // What it printed moved the cursor; the rest is as it was.
  const ConsoleLook after = console.look();
  EXPECT_EQ(after.inputMode, before.inputMode);
  EXPECT_EQ(after.outputMode, before.outputMode);
  EXPECT_EQ(after.attributes, before.attributes);
  EXPECT_EQ(after.size.Y, before.size.Y);
  EXPECT_EQ(after.cursor.bVisible, before.cursor.bVisible);
}

}  // namespace
}  // namespace mlogtest
