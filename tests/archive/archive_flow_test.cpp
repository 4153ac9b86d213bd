#include "archive_program.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <tuple>
#include <vector>

#include "dos_drives.h"
#include "fake_interpreter.h"
#include "file_helpers.h"
#include "file_size_limit.h"
#include "pc_keys.h"
#include "screen_image.h"
#include "temp_folder.h"
#include "test_console.h"

namespace archive {
namespace {

namespace fs = std::filesystem;
using devices::Key;
using mlogtest::slurp;

const Key enter{'\r'};
const Key esc{'\x1b'};
const Key f10 = devices::extendedKey(devices::scan_code::f10);
const Key up = devices::extendedKey(devices::scan_code::up);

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
struct ArchiveFlow : ::testing::Test, mlogtest::TestConsole {
  mlogtest::TempFolder dir{"archive_flow_test"};
  fs::path cwd = dir / "cwd";
  fs::path driveA = dir / "a";
  mlogtest::FakeInterpreter interpreter{dir};

  void SetUp() override { fs::create_directories(cwd / "mntdata"); }

  int run(const std::vector<Key>& keys) {
    keyboard.keys(keys);
    console::DosServices dos(con, dos::DriveMap(driveA, "", cwd));
    ArchiveState state(con, dos);
    return runArchive(state);
  }
};

TEST_F(ArchiveFlow, KeysLeadToOneScriptRunOrNone) {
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

TEST_F(ArchiveFlow, UnreadableDisketteEndsWithoutRunningTheScript) {
  std::ofstream(driveA) << "not a folder";
  EXPECT_EQ(run(typed("b") + enter + typed("LOG.DAT") + enter + typed("a") + enter + typed("x")), 0);
  EXPECT_EQ(interpreter.calls(), "");
  EXPECT_TRUE(keyboard.exhausted());
  EXPECT_EQ(text(9, 23, 46), "Diskette not formatted !");
  EXPECT_EQ(errors.endReason(), "cannot list a: test.txt in " + driveA.string() + ": Device I/O error");
}

// Esc ends the program whichever operation the trap was retrying: the run
// returns, no key is waited for again (the key script would run out), the
// trap is gone, and a script whose close failed keeps its old contents
// with no temporary file left beside it.
TEST_F(ArchiveFlow, EscEndsTheRunWhicheverOperationTheTrapRetries) {
  struct Case {
    const char* what;
    std::function<void()> setUp;
    std::vector<Key> keys;
    std::string backup, restore;  // what the scripts hold after the run; "" when a new one
    std::string reason;
    std::string window = "";  // the message at row 9, column 23 when Esc came
  };
  const std::vector<Key> toTheDrive = typed("b") + enter + typed("LOG.DAT") + enter + typed("a") + enter;
  const std::string fakeInterpreter = ::getenv("COMSPEC");
  std::unique_ptr<mlogtest::FileSizeLimit> full;
  std::vector<Case> cases = {
      {"the close of a script on a full disk, Esc at the first silent wait",
       [&] { full = std::make_unique<mlogtest::FileSizeLimit>(0); }, {esc}, "old back", "old rest",
       "cannot write mlogback.bat in " + cwd.string() + ": File too large"},
      {"the close of a script on a full disk, Esc at the \"DOS error 61 !\" window",
       [&] { full = std::make_unique<mlogtest::FileSizeLimit>(0); }, typed("xx") + esc, "old back",
       "old rest", "cannot write mlogback.bat in " + cwd.string() + ": File too large", "DOS error 61 !"},
      {"the open of a script where a folder is",
       [&] {
         fs::remove(cwd / "mlogrest.bat");
         fs::create_directories(cwd / "mlogrest.bat");
       },
       {esc}, "", "a folder", "cannot write mlogrest.bat in " + cwd.string() + ": Is a directory"},
      {"the reload of a main screen that is a folder", [&] { fs::create_directories(cwd / "mlogmain.scc"); },
       typed("b") + enter + esc + esc, "", "",
       "cannot read mlogmain.scc in " + cwd.string() + ": Is a directory"},
      {"the drive probe of a drive not ready", [&] { fs::remove_all(driveA); }, toTheDrive + esc, "", "",
       "cannot list a: test.txt in " + driveA.string() + ": Disk not ready", "Disk Drive not ready !"},
      {"the run of a command interpreter that is not there",
       [&] { ::setenv("COMSPEC", (dir / "no-such-interpreter").c_str(), 1); }, toTheDrive + esc, "", "",
       "no command interpreter: " + (dir / "no-such-interpreter").string() + ": No such file or directory"},
  };
  if (::geteuid() != 0)  // permissions do not stop root
    cases.push_back({"the F10 listing of a data folder that cannot be read",
                     [&] { fs::permissions(cwd / "mntdata", fs::perms::none); },
                     typed("b") + enter + f10 + esc, "", "",
                     "cannot list MNTDATA\\*.* in " + (cwd / "mntdata").string() + ": Permission denied"});
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(cwd);
    fs::create_directories(cwd / "mntdata");
    fs::create_directories(driveA);
    mlogtest::put(cwd / "mlogback.bat", "old back");
    mlogtest::put(cwd / "mlogrest.bat", "old rest");
    c.setUp();
    con.cls();
    EXPECT_EQ(run(c.keys), 0);
    EXPECT_EQ(text(9, 23, 22 + static_cast<int>(c.window.size())), c.window);
    full.reset();
    ::setenv("COMSPEC", fakeInterpreter.c_str(), 1);
    EXPECT_TRUE(keyboard.exhausted());
    EXPECT_FALSE(errors.installed());
    EXPECT_EQ(errors.endReason(), c.reason);
    EXPECT_EQ(interpreter.calls(), "");
    for (auto [name, held, size] : {std::tuple{"mlogback.bat", c.backup, 272u},
                                    std::tuple{"mlogrest.bat", c.restore, 328u}}) {
      if (held == "a folder")
        EXPECT_TRUE(fs::is_directory(cwd / name)) << name;
      else if (held.empty())
        EXPECT_EQ(slurp(cwd / name).size(), size) << name;
      else
        EXPECT_EQ(slurp(cwd / name), held) << name;
    }
    for (const std::string& name : mlogtest::namesIn(cwd)) EXPECT_NE(name.front(), '.') << name;
  }
}

TEST_F(ArchiveFlow, ReloadPutsTheMainScreenBackBehindTheDrivePrompt) {
  mlogtest::put(cwd / "mlogmain.scc", mlogtest::screenImageOf('M', 0x70));
  fs::create_directories(driveA);
  run(typed("b") + enter + typed("LOG.DAT") + enter + esc + esc + esc);
  // Outside the prompt window the screen is the image, in its own colours.
  EXPECT_EQ(con.video().cell(1, 1), (devices::Cell{'M', 0x70}));
  EXPECT_EQ(con.video().cell(25, 80), (devices::Cell{'M', 0x70}));
  EXPECT_EQ(text(5, 23, 53), "Backup or Restore data files ? ");
}

}  // namespace
}  // namespace archive
