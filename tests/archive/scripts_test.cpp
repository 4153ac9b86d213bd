#include "scripts.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "dos_drives.h"
#include "fake_interpreter.h"
#include "file_helpers.h"
#include "temp_folder.h"
#include "test_console.h"

namespace archive {
namespace {

namespace fs = std::filesystem;
using mlogtest::slurp;

// Drive A is diskette/ in the workspace; a stand-in interpreter records
// the command lines.
struct Scripts : ::testing::Test, mlogtest::TestConsole {
  // Declared first because members are built in this order and the paths, the interpreter and the
  // drive map below all start from it.
  mlogtest::TempFolder dir{"scripts_test"};
  fs::path diskette = dir / "a";
  mlogtest::FakeInterpreter interpreter{dir};
  console::DosServices dos{con, dos::DriveMap(diskette, "", dir / "cwd")};
  ArchiveState state{con, dos};

  // Only the working folder is made; diskette stays absent until a test creates it, which is how
  // drive A starts out not ready.
  void SetUp() override { fs::create_directories(dir / "cwd"); }
};

TEST_F(Scripts, ScriptsAreRewrittenWholeWhateverTheyHeldBefore) {
  // Far longer than the 272 bytes expected, so any old tail left behind would show in the size.
  std::ofstream(dir / "cwd" / "mlogback.bat") << std::string(5000, 'x');
  std::ofstream(dir / "cwd" / "MLOGREST.BAT") << "old";
  writeBackupScript(state);
  writeRestoreScript(state);
  std::string backup = slurp(dir / "cwd" / "mlogback.bat");
  std::string restore = slurp(dir / "cwd" / "MLOGREST.BAT");  // found whatever its case
  EXPECT_EQ(backup.size(), 272u);
  EXPECT_EQ(restore.size(), 328u);
  // The 37 characters are 11 for the echo line, 5 for CLS and 21 for the start of the test, line
  // ends included.
  EXPECT_EQ(backup.substr(0, 37), "@echo off\r\nCLS\r\nif exist %1:\\mntdata\\");
  EXPECT_EQ(backup.substr(backup.size() - 12), "pause\r\nCLS\r\n");
  // The failure message runs straight on into :end, so both ways through the script finish with
  // the pause.
  EXPECT_NE(restore.find("\r\necho Restore terminated ....\r\necho.\r\necho.\r\n:end\r\npause\r\nCLS\r\n"),
            std::string::npos);
  EXPECT_NE(restore.find("copy %1:\\mntdata\\%2 mntdata\r\necho.\r\nif errorlevel 1"), std::string::npos);
  EXPECT_EQ(std::count(backup.begin(), backup.end(), '\n'), 17);
  EXPECT_EQ(std::count(restore.begin(), restore.end(), '\n'), 19);
  // Each keeps the name it had, in its case, on hosts that tell cases apart or not.
  EXPECT_EQ(mlogtest::namesIn(dir / "cwd"), (std::vector<std::string>{"MLOGREST.BAT", "mlogback.bat"}));
}

TEST_F(Scripts, CommandLinesJoinScriptDriveAndNameUnchanged) {
  struct Case { bool backup; std::string drive, spec, expected; };
  fs::create_directories(diskette);
  for (const Case& c : {Case{true, "a", "LOG.DAT", "[/C][mlogback.bat a LOG.DAT]\n"},
                        Case{false, "B", "LOG.DAT", "[/C][mlogrest.bat B LOG.DAT]\n"},
                        Case{false, "b", "A B  ", "[/C][mlogrest.bat b A B  ]\n"},
                        Case{true, "A", "", "[/C][mlogback.bat A ]\n"}}) {
    // The folder holds no test.txt, so the probe raises an error; passing over it lets the script
    // run, as only the command line matters here.
    errors.install([] { return console::Resume::next; });
    state.driveLetter = c.drive;
    state.fileSpec = c.spec;
    state.textFore = 0;
    state.textBack = 2;
    interpreter.forget();
    c.backup ? runBackupScript(state) : runRestoreScript(state);
    EXPECT_EQ(interpreter.calls(), c.expected);
    // Background 2 in the high four bits and foreground 0 in the low four: 2 * 16 + 0 = 0x20.
    EXPECT_EQ(con.attribute(), 0x20);
    EXPECT_FALSE(display.handedOver);  // taken back after the run
  }
}

TEST_F(Scripts, DriveProbeOutcomesGoThroughTheTrap) {
  std::vector<int> seen;
  errors.install([&] {
    seen.push_back(errors.currentError());
    if (errors.currentError() == console::dos_error::diskNotReady) {
      // The retry probes again and now finds an empty folder, so error 71 is followed by 53, which
      // the handler skips.
      fs::create_directories(diskette);  // the diskette goes in before the key
      return console::Resume::retry;
    }
    if (errors.currentError() == console::dos_error::fileNotFound) return console::Resume::next;
    return console::Resume::end;
  });
  state.driveLetter = "a";
  state.fileSpec = "X";
  runBackupScript(state);
  EXPECT_EQ(seen, (std::vector<int>{71, 53}));
  EXPECT_TRUE(interpreter.called());

  // A diskette with test.txt: listed, no error.
  seen.clear();
  interpreter.forget();
  std::ofstream(diskette / "TEST.TXT") << "x";
  runBackupScript(state);
  EXPECT_TRUE(seen.empty());
  EXPECT_TRUE(interpreter.called());

  // An unreadable diskette: the trap ends the program and no script runs.
  seen.clear();
  interpreter.forget();
  fs::remove_all(diskette);
  // The folder has to be removed first, since a file cannot be opened for writing at a path that
  // is a directory. The probe then gives 57, which falls through to Resume::end.
  std::ofstream(diskette) << "not a folder";
  EXPECT_THROW(runBackupScript(state), console::ProgramEnd);
  EXPECT_EQ(seen, (std::vector<int>{57}));
  EXPECT_FALSE(interpreter.called());
}

}  // namespace
}  // namespace archive
