#include "archive_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "dos_drives.h"
#include "fake_interpreter.h"
#include "file_helpers.h"
#include "screen_image.h"
#include "temp_folder.h"
#include "test_console.h"

namespace archive {
namespace {

namespace fs = std::filesystem;
using console::Key;
using mlogtest::slurp;

const Key enter{'\r'};
const Key esc{'\x1b'};
const Key f10 = console::extendedKey(68);
const Key up = console::extendedKey(72);

std::vector<Key> typed(const std::string& text) {
  std::vector<Key> keys;
  for (char ch : text) keys.push_back(Key{ch});
  return keys;
}

std::vector<Key> operator+(std::vector<Key> a, const std::vector<Key>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}
std::vector<Key> operator+(std::vector<Key> a, const Key& b) { return a + std::vector<Key>{b}; }

// A workspace (the current folder, drive A) and a stand-in command
// interpreter that records the command lines it was given.
struct FlowFixture : ::testing::Test, mlogtest::TestConsole {
  mlogtest::TempFolder dir{"archive_flow_test"};
  fs::path cwd = dir / "cwd";
  fs::path driveA = dir / "a";
  mlogtest::FakeInterpreter interpreter{dir};

  void SetUp() override { fs::create_directories(cwd / "mntdata"); }

  int run(const std::vector<Key>& keys) {
    keyboard.keys(keys);
    console::DosServices dos(con, dos::DriveMap(driveA, "", cwd));
    ArchiveState state(con, dos);
    const int code = runArchive(state);
    dos.closeAll();
    return code;
  }
};

TEST_F(FlowFixture, KeysLeadToOneScriptRunOrNone) {
  struct Case {
    const char* name;
    std::vector<Key> keys;
    std::string commands;
  };
  const std::vector<Key> b = typed("b") + enter;
  const Case cases[] = {
      {"backup of one file", b + typed("LOG.DAT") + enter + typed("a") + enter,
       "[/C][mlogback.bat a LOG.DAT]\n"},
      {"restore of a wildcard, upper case", typed("R") + enter + typed("*.*") + enter + typed("B") + enter,
       "[/C][mlogrest.bat B *.*]\n"},
      {"Esc at the menu", {esc}, ""},
      {"Esc at the file name goes back to the menu",
       b + esc + typed("r") + enter + typed("X.DAT") + enter + typed("a") + enter,
       "[/C][mlogrest.bat a X.DAT]\n"},
      {"Esc at the drive goes back to the file name",
       b + typed("X.DAT") + enter + esc + typed("Y.DAT") + enter + typed("A") + enter,
       "[/C][mlogback.bat A Y.DAT]\n"},
      // The key that clears "Invalid Entry" is no answer: "r" there does not choose restore.
      {"Invalid Entry, then the menu again",
       typed("x") + enter + typed("r") + up + typed("r") + b + typed("L") + enter + typed("c") +
           enter + typed("?") + typed("a") + enter,
       "[/C][mlogback.bat a L]\n"},
      // F10 lists the folder; a key, and Enter at once takes what was typed before.
      {"F10 at the file name", b + typed("LOG") + f10 + typed(" ") + enter + typed("a") + enter,
       "[/C][mlogback.bat a LOG]\n"},
      // "r" typed at the file name before Esc is still entry 1: Enter alone answers the menu.
      {"fieldChars carried across an Esc", b + typed("r") + esc + enter + typed("N.DAT") + enter +
                                               typed("b") + enter,
       "[/C][mlogrest.bat b N.DAT]\n"},
      {"Enter on an empty file name", b + enter + typed("a") + enter, "[/C][mlogback.bat a ]\n"},
      // F10 ends the menu's edit, which takes "b"; the file name's next edit then lists first.
      {"F10 at the menu lists at the file name", typed("b") + f10 + typed("X") + enter +
                                                     typed(" ") + enter + typed("a") + enter,
       "[/C][mlogback.bat a X]\n"},
  };
  for (const Case& c : cases) {
    interpreter.forget();
    fs::create_directories(driveA);
    EXPECT_EQ(run(c.keys), 0) << c.name;
    EXPECT_EQ(interpreter.calls(), c.commands) << c.name;
    EXPECT_TRUE(keyboard.exhausted()) << c.name;
    EXPECT_EQ(slurp(cwd / "mlogback.bat").size(), 272u) << c.name;
    EXPECT_EQ(slurp(cwd / "mlogrest.bat").size(), 328u) << c.name;
  }
}

TEST_F(FlowFixture, UnreadableDisketteEndsWithoutRunningTheScript) {
  std::ofstream(driveA) << "not a folder";
  EXPECT_EQ(run(typed("b") + enter + typed("LOG.DAT") + enter + typed("a") + enter + typed("x")), 0);
  EXPECT_EQ(interpreter.calls(), "");
  EXPECT_TRUE(keyboard.exhausted());
  EXPECT_EQ(text(9, 23, 46), "Diskette not formatted !");
}

TEST_F(FlowFixture, ReloadPutsTheMainScreenBackBehindTheDrivePrompt) {
  mlogtest::put(cwd / "mlogmain.scc", mlogtest::screenImageOf('M', 0x70));
  fs::create_directories(driveA);
  run(typed("b") + enter + typed("LOG.DAT") + enter + esc + esc + esc);
  // Outside the prompt window the screen is the image, in its own colours.
  EXPECT_EQ(con.video().cell(1, 1), (console::Cell{'M', 0x70}));
  EXPECT_EQ(con.video().cell(25, 80), (console::Cell{'M', 0x70}));
  EXPECT_EQ(text(5, 23, 53), "Backup or Restore data files ? ");
}

}  // namespace
}  // namespace archive
