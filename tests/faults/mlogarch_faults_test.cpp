// The real mlogarch in a pseudo-terminal when the world misbehaves: killed
// politely at each prompt, its terminal shrunk below 80x25 and grown back,
// started with standard input closed, a full or read-only disk, a link,
// FIFO or folder where a file is expected, no command interpreter. The
// terminal always comes back as it was, the scripts stay whole (the old
// ones when the new cannot be written), and nothing hangs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <functional>

#include "file_helpers.h"
#include "mlogarch_workspace.h"
#include "screen_image.h"
#include "run_program.h"
#include "small_file_systems.h"
#include "special_files.h"
#include "terminal_modes.h"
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

  // What the program wrote to the terminal, standard error included.
  bool wrote(const std::string& text) { return app->transcript().find(text) != std::string::npos; }
  // Types each key once the program has gone quiet after the one before.
  void typeSlowly(const std::string& keys) {
    for (char key : keys) {
      app->waitForQuiet(100ms, patience);
      app->send(std::string(1, key));
    }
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
      mlogtest::expectTerminalRestored(*app);
      expectScriptsWhole();
      EXPECT_FALSE(fs::exists(driveA / "mntdata"));
    }
  }
}

TEST_F(MlogarchFaults, TerminalShrunkBelow80x25AndGrownBackIsRedrawnWhole) {
  start();
  ASSERT_TRUE(atMenu());
  app->send("B\r");
  ASSERT_TRUE(atFileName());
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
  ASSERT_TRUE(atBackupDrive());
  app->send("\x1b");
  ASSERT_TRUE(atFileName());
  app->send("\x1b");
  ASSERT_TRUE(atMenu());
  app->send("\x1b");
  EXPECT_EQ(app->exitCode(patience), 0);
  mlogtest::expectTerminalRestored(*app);
}

// The keyboard is then the terminal itself: a whole backup still runs, and
// its script child, which has no standard input either, ends too. No key
// is typed after the drive letter: a PAUSE that waited for one on the
// terminal would keep mlogarch running past the patience.
TEST_F(MlogarchFaults, ClosedStandardInputStillRunsABackupToItsEnd) {
  start(driveA, {"/bin/sh", "-c", "exec \"$0\" 0<&-", mlogtest::builtProgram("mlogarch")});
  ASSERT_TRUE(atMenu());
  app->send("B\r");
  ASSERT_TRUE(atFileName());
  app->send("LOG.DAT\r");
  ASSERT_TRUE(atBackupDrive());
  app->send("A\r");
  // The script's PAUSE reads no key from a closed standard input: it goes
  // on by itself, and mlogarch ends.
  auto status = app->waitForExit(patience);
  ASSERT_TRUE(status.has_value()) << "still running with no key typed: the PAUSE waits";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  EXPECT_NE(app->transcript().find("Press any key to continue . . ."), std::string::npos)
      << "the script never reached its PAUSE";
  mlogtest::expectTerminalRestored(*app);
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

// A link at a script's name is replaced by the script; its target keeps
// its bytes.
TEST_F(MlogarchFaults, ScriptAtALinkReplacesTheLinkNotItsTarget) {
  put(dir / "precious.txt", "precious bytes");
  fs::create_symlink("precious.txt", dir / "mlogback.bat");
  start();
  ASSERT_TRUE(atMenu());
  app->send("\x1b");
  EXPECT_EQ(app->exitCode(patience), 0);
  EXPECT_EQ(slurp(dir / "precious.txt"), "precious bytes");
  EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir / "mlogback.bat")));
  expectScriptsWhole();
}

// A FIFO as the main screen's image would block its reload, and one in the
// data folder the listing: neither is opened, the program goes on.
TEST_F(MlogarchFaults, FifosWhereFilesAreExpectedNeverBlock) {
  fs::remove(dir / "mlogmain.scc");
  mlogtest::makeFifo(dir / "mlogmain.scc");
  mlogtest::makeFifo(dir / "mntdata/PIPE.DAT");
  mlogtest::makeSocket(dir / "mntdata/SOCK.DAT");
  mlogtest::makeDeviceLink(dir / "mntdata/NULL.DAT");
  start();
  ASSERT_TRUE(atMenu());
  app->send("B\r");
  ASSERT_TRUE(atFileName());
  app->send("\x1b[21~");  // F10
  // LOG.DAT alone: the FIFO, the socket and the device are no DOS files.
  auto row = [&](int number) {
    std::string text = app->rowText(number);
    return text.erase(text.find_last_not_of(' ') + 1);
  };
  ASSERT_TRUE(app->waitUntil([&] { return row(3).ends_with(" Bytes free"); }, patience));
  EXPECT_EQ(row(2), ".           <DIR> ..          <DIR> LOG     .DAT");
  app->send(" ");
  ASSERT_TRUE(atFileName());
  app->send("LOG.DAT\r");
  ASSERT_TRUE(atBackupDrive());
  app->send("A\r");
  ASSERT_TRUE(app->waitUntil([&] { return wrote("Backup Complete"); }, patience));
  app->send(" ");
  EXPECT_EQ(app->exitCode(patience), 0);
  mlogtest::expectTerminalRestored(*app);
  EXPECT_EQ(slurp(driveA / "mntdata/LOG.DAT"), "log records");
}

// A fault the program cannot get past ends it on Esc at the trap's silent
// wait: exit code 0, the terminal as it was, what the screen showed kept,
// and the reason, the file or folder with the host's words, on standard
// error after it.
TEST_F(MlogarchFaults, EscAtALastingFaultEndsWithTheReason) {
  struct Case {
    const char* what;
    std::function<void()> setUp;
    std::string keys;  // before the Esc
    std::string reason;
    std::string restoreScript;  // what mlogrest.bat holds at the end
  };
  const Case cases[] = {
      {"a folder named like the backup script",
       [&] {
         fs::remove(dir / "mlogback.bat");
         fs::create_directories(dir / "mlogback.bat");
       },
       "", "mlogarch: cannot write mlogback.bat in " + dir.string() + ": Is a directory", "old restore"},
      {"no command interpreter",
       [&] { ::setenv("COMSPEC", (dir / "no-mlogcmd").c_str(), 1); }, "B\rLOG.DAT\rA\r",
       "mlogarch: no command interpreter: " + (dir / "no-mlogcmd").string() + ": No such file or directory",
       slurp(expected / "mlogrest.bat")},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    TearDown();
    dir.clear();
    SetUp();
    mlogtest::writeScripts(dir);
    put(dir / "mlogrest.bat", "old restore");
    c.setUp();
    start();
    typeSlowly(c.keys + "\x1b");
    EXPECT_EQ(app->exitCode(patience), 0);
    ::unsetenv("COMSPEC");
    mlogtest::expectTerminalRestored(*app);
    EXPECT_TRUE(wrote(c.reason + "\r\n")) << app->transcript();
    EXPECT_EQ(slurp(dir / "mlogrest.bat"), c.restoreScript);
    EXPECT_FALSE(fs::exists(driveA / "mntdata"));
  }
}

// mlogarch started on a small disk of its own that cannot take the new
// scripts, full or read-only. Esc at the first silent wait, or at the
// "DOS error NN !" window that the third wait shows, ends it: exit code 0,
// the terminal restored, the old scripts as they were and nothing of a new
// one beside them, and the reason on standard error.
TEST_F(MlogarchFaults, ScriptsThatCannotBeWrittenKeepTheOldOnesAndEscEndsCleanly) {
  const fs::path disk = dir / "disk";
  const std::string options = "size=64k";
  struct Disk {
    const char* what;
    int number;
    std::string why;  // the host's words
    std::function<mlogtest::Mounted()> spoil;
  };
  const std::vector<Disk> disks = {
      {"a full file system", 61, "No space left on device",
       [&] {
         std::ofstream filler(disk / "filler", std::ios::binary);
         const std::string block(4096, 'f');
         while (filler.write(block.data(), block.size())) {
         }
         return mlogtest::Mounted{true, {}};
       }},
      {"a read-only file system", 70, "Read-only file system",
       [&] { return mlogtest::remountReadOnly(disk, options); }},
  };
  for (const Disk& d : disks) {
    for (bool atTheWindow : {false, true}) {
      SCOPED_TRACE(std::string(d.what) + (atTheWindow ? ", Esc at the window" : ", Esc at the first wait"));
      fs::create_directories(disk);
      if (auto mounted = mlogtest::mountTmpfs(disk, options); !mounted) GTEST_SKIP() << mounted.why;
      put(disk / "mntdata/LOG.DAT", "log records");
      put(disk / "mlogmain.scc", mlogtest::screenImageOf(imageChar, imageFore | imageBack << 4));
      put(disk / "mlogback.bat", "old backup script");
      put(disk / "mlogrest.bat", "old restore script");
      const std::vector<std::string> before = mlogtest::namesIn(disk);
      auto spoilt = d.spoil();
      ASSERT_TRUE(spoilt) << spoilt.why;

      start({.argv = {}, .workingDir = disk.string()});
      const std::string window = "DOS error " + std::to_string(d.number) + " !";
      typeSlowly(atTheWindow ? "xx" : "");
      if (atTheWindow) {
        EXPECT_TRUE(shows(9, 23, window));
      }
      ASSERT_TRUE(app->waitForQuiet(200ms, patience));
      EXPECT_EQ(app->rowCp437(9).find(window) != std::string::npos, atTheWindow);
      app->send("\x1b");
      EXPECT_EQ(app->exitCode(patience), 0);
      mlogtest::expectTerminalRestored(*app);
      EXPECT_TRUE(wrote("mlogarch: cannot write mlogback.bat in " + disk.string() + ": " + d.why + "\r\n"))
          << app->transcript();
      EXPECT_EQ(slurp(disk / "mlogback.bat"), "old backup script");
      EXPECT_EQ(slurp(disk / "mlogrest.bat"), "old restore script");
      std::vector<std::string> after = mlogtest::namesIn(disk);
      std::erase(after, "filler");
      EXPECT_EQ(after, before) << "no temporary file stays";
      app.reset();
      mlogtest::unmount(disk);
    }
  }
}

}  // namespace
