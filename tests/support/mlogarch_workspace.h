#pragma once
// The real mlogarch in a pseudo-terminal, in a workspace of its own: the
// data folder mntdata/, the main program's screen image (every cell '#' in
// 14 on 5), drive-a/ as drive A, and mlogcmd beside mlogarch to run the
// scripts. What the program shows is read through the terminal emulator.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "file_helpers.h"
#include "pty_screen.h"
#include "screen_image.h"
#include "temp_folder.h"

namespace mlogtest {

class MlogarchWorkspace : public ::testing::Test {
 protected:
  static constexpr auto patience = std::chrono::seconds(5);
  // The cells of the main program's screen image.
  static constexpr char imageChar = '#';
  static constexpr int imageFore = 14, imageBack = 5;

  explicit MlogarchWorkspace(const std::string& name) : dir(name) {}

  void SetUp() override {
    std::filesystem::create_directories(data);
    std::filesystem::create_directories(driveA);
    put(dir / "mlogmain.scc", screenImageOf(imageChar, imageFore | imageBack << 4));
    ::unsetenv("COMSPEC");  // mlogcmd beside mlogarch runs the scripts
  }
  void TearDown() override { app.reset(); }

  // mlogarch as `options` say, the workspace filling in what they leave
  // out: the program, drive-a/ as drive A, the workspace as working folder.
  void start(PtyOptions options) {
    if (options.argv.empty()) options.argv = {builtProgram("mlogarch")};
    if (options.workingDir.empty()) options.workingDir = dir.string();
    addUnlessGiven(options.env, "MLOG_DRIVE_A", driveA.string());
    app = std::make_unique<PtyScreen>(std::move(options));
  }
  // mlogarch (or `argv`, which runs it) with `drive` as drive A.
  void start(const std::filesystem::path& drive, std::vector<std::string> argv = {builtProgram("mlogarch")}) {
    start(PtyOptions{.argv = std::move(argv), .env = {{"MLOG_DRIVE_A", drive.string()}}});
  }
  void start() { start(driveA); }
  // mlogarch with `a` as drive A and `b` as drive B (a folder, an image or a device).
  void startWithDrives(const std::filesystem::path& a, const std::filesystem::path& b) {
    start(PtyOptions{.argv = {}, .env = {{"MLOG_DRIVE_A", a.string()}, {"MLOG_DRIVE_B", b.string()}}});
  }
  // `name` set to `value` in `env` unless `env` sets it already.
  static void addUnlessGiven(Environment& env, const std::string& name, const std::string& value) {
    env.try_emplace(name, value);
  }

  // `text` (code page 437) stands at (row, col) within the patience.
  bool shows(int row, int col, const std::string& text) {
    return app->waitUntil(
        [&] { return app->rowCp437(row).compare(static_cast<std::size_t>(col - 1), text.size(), text) == 0; },
        patience);
  }
  bool atMenu() { return shows(5, 23, "Backup or Restore data files ? "); }
  // The file-name prompt says "backup" for a restore too.
  bool atFileName() { return shows(5, 23, "Enter DOS file name(s) to backup"); }
  bool atBackupDrive() { return shows(6, 25, "backup to A or B ==> "); }
  bool atRestoreDrive() { return shows(6, 25, "restore from A or B ==> "); }
  // From the menu's answer through the file name to the drive prompt.
  void reachDrivePrompt(const std::string& choice, const std::string& fileSpec) {
    ASSERT_TRUE(atMenu());
    app->send(choice + "\r");
    ASSERT_TRUE(atFileName());
    app->send(fileSpec + "\r");
    ASSERT_TRUE(choice == "b" || choice == "B" ? atBackupDrive() : atRestoreDrive());
  }
  // Esc at the file-name prompt and at the menu: out, with exit code 0.
  void leaveFromFileName() {
    ASSERT_TRUE(atFileName());
    app->send("\x1b");
    ASSERT_TRUE(atMenu());
    app->send("\x1b");
    EXPECT_EQ(app->exitCode(patience), 0);
  }
  // `text` stands on some row within the patience.
  bool anywhere(const std::string& text) {
    return app->waitUntil(
        [&] {
          for (int row = 1; row <= 25; ++row)
            if (app->rowCp437(row).find(text) != std::string::npos) return true;
          return false;
        },
        patience);
  }
  // The script has run to its PAUSE with `report` shown: a key ends it, and
  // mlogarch with it.
  void finishScript(const std::string& report) {
    ASSERT_TRUE(anywhere(report));
    ASSERT_TRUE(anywhere("Press any key to continue"));
    app->send(" ");
    EXPECT_EQ(app->exitCode(patience), 0);
  }

  TempFolder dir;
  std::filesystem::path data = dir / "mntdata";
  std::filesystem::path driveA = dir / "drive-a";
  std::unique_ptr<PtyScreen> app;
};

}  // namespace mlogtest
