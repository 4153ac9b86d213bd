#include "scripts.h"

#include <gtest/gtest.h>

#include "file_helpers.h"
#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "dos_drives.h"
#include "test_backend.h"

namespace archive {
namespace {

namespace fs = std::filesystem;
using testing_support::namesIn;
using testing_support::put;
using testing_support::slurp;

struct ScriptsFixture : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("scripts_test_" + std::to_string(::getpid()));
  fs::path diskette = dir / "a";
  console::ScriptedKeyboard keyboard;
  console::RecordingSpeaker speaker;
  console::NullDisplay display;
  console::ErrorDispatch errors;
  console::TextConsole con{keyboard, speaker, display, errors};
  std::unique_ptr<console::DosServices> dos;
  std::unique_ptr<ArchiveState> state;
  fs::path record = dir / "argv.txt";

  void SetUp() override {
    fs::remove_all(dir);
    fs::create_directories(dir / "cwd");
    dos = std::make_unique<console::DosServices>(con, dos::DriveMap(diskette, "", dir / "cwd"));
    state = std::make_unique<ArchiveState>(con, *dos);
    // A stand-in interpreter that records the arguments it was given.
    fs::path fake = dir / "comspec.sh";
    std::ofstream(fake) << "#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\"; done > " << record << "\n";
    fs::permissions(fake, fs::perms::owner_all);
    ::setenv("COMSPEC", fake.c_str(), 1);
  }
  void TearDown() override {
    ::unsetenv("COMSPEC");
    fs::remove_all(dir);
  }
};

TEST_F(ScriptsFixture, ScriptsAreRewrittenWholeWhateverTheyHeldBefore) {
  std::ofstream(dir / "cwd" / "mlogback.bat") << std::string(5000, 'x');
  std::ofstream(dir / "cwd" / "MLOGREST.BAT") << "old";
  writeBackupScript(*state);
  writeRestoreScript(*state);
  std::string backup = slurp(dir / "cwd" / "mlogback.bat");
  std::string restore = slurp(dir / "cwd" / "MLOGREST.BAT");  // found whatever its case
  EXPECT_EQ(backup.size(), 272u);
  EXPECT_EQ(restore.size(), 328u);
  EXPECT_EQ(backup.substr(0, 37), "@echo off\r\nCLS\r\nif exist %1:\\mntdata\\");
  EXPECT_EQ(backup.substr(backup.size() - 12), "pause\r\nCLS\r\n");
  EXPECT_NE(restore.find("\r\necho Restore terminated ....\r\necho.\r\necho.\r\n:end\r\npause\r\nCLS\r\n"),
            std::string::npos);
  EXPECT_NE(restore.find("copy %1:\\mntdata\\%2 mntdata\r\necho.\r\nif errorlevel 1"), std::string::npos);
  EXPECT_EQ(std::count(backup.begin(), backup.end(), '\n'), 17);
  EXPECT_EQ(std::count(restore.begin(), restore.end(), '\n'), 19);
  EXPECT_EQ(fs::exists(dir / "cwd" / "mlogrest.bat"), false);
}

TEST_F(ScriptsFixture, CommandLinesJoinScriptDriveAndNameUnchanged) {
  struct Case { bool backup; std::string drive, spec, expected; };
  fs::create_directories(diskette);
  for (const Case& c : {Case{true, "a", "LOG.DAT", "[/C]\n[mlogback.bat a LOG.DAT]\n"},
                        Case{false, "B", "LOG.DAT", "[/C]\n[mlogrest.bat B LOG.DAT]\n"},
                        Case{false, "b", "A B  ", "[/C]\n[mlogrest.bat b A B  ]\n"},
                        Case{true, "A", "", "[/C]\n[mlogback.bat A ]\n"}}) {
    errors.install([] { return console::Resume::next; });
    state->driveLetter = c.drive;
    state->fileSpec = c.spec;
    state->textFore = 0;
    state->textBack = 2;
    fs::remove(record);
    c.backup ? runBackupScript(*state) : runRestoreScript(*state);
    EXPECT_EQ(slurp(record), c.expected);
    EXPECT_EQ(con.attribute(), 0x20);
    EXPECT_FALSE(display.handedOver);  // taken back after the run
  }
}

TEST_F(ScriptsFixture, DriveProbeOutcomesGoThroughTheTrap) {
  std::vector<int> seen;
  errors.install([&] {
    seen.push_back(errors.currentError());
    if (errors.currentError() == console::dos_error::diskNotReady) {
      fs::create_directories(diskette);  // the diskette goes in before the key
      return console::Resume::retry;
    }
    if (errors.currentError() == console::dos_error::fileNotFound) return console::Resume::next;
    return console::Resume::end;
  });
  state->driveLetter = "a";
  state->fileSpec = "X";
  runBackupScript(*state);
  EXPECT_EQ(seen, (std::vector<int>{71, 53}));
  EXPECT_TRUE(fs::exists(record));

  // A diskette with test.txt: listed, no error.
  seen.clear();
  fs::remove(record);
  std::ofstream(diskette / "TEST.TXT") << "x";
  runBackupScript(*state);
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(fs::exists(record));

  // An unreadable diskette: the trap ends the program and no script runs.
  seen.clear();
  fs::remove(record);
  fs::remove_all(diskette);
  std::ofstream(diskette) << "not a folder";
  EXPECT_THROW(runBackupScript(*state), console::ProgramEnd);
  EXPECT_EQ(seen, (std::vector<int>{57}));
  EXPECT_FALSE(fs::exists(record));
}

}  // namespace
}  // namespace archive
