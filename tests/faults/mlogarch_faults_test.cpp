// The real mlogarch in a pseudo-terminal when the world misbehaves: killed
// politely at each prompt, its terminal shrunk below 80x25 and grown back,
// started with standard input closed, a link, FIFO or folder where a file
// is expected, no command interpreter. The terminal always comes back as
// it was, the scripts stay whole, and nothing hangs.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <functional>
#include <memory>

#include "file_helpers.h"
#include "pty_screen.h"
#include "run_program.h"
#include "special_files.h"
#include "written_scripts.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using testing_support::put;
using testing_support::slurp;

constexpr auto patience = 5s;

struct MlogarchFaults : ::testing::Test {
  fs::path dir = fs::temp_directory_path() / ("mlogarch_faults_" + std::to_string(::getpid()));
  fs::path diskette = dir / "drive-a";
  fs::path expected = dir / "expected";
  std::unique_ptr<harness::PtyScreen> app;

  void SetUp() override {
    fs::remove_all(dir);
    put(dir / "mntdata/LOG.DAT", "log records");
    fs::create_directories(diskette);
    std::string image{'\xFD', '\x00', '\xB8', '\x00', '\x00', '\xA0', '\x0F'};
    for (int cell = 0; cell < 2000; ++cell) image += {'#', '\x5E'};
    put(dir / "mlogmain.scc", image);
    fs::create_directories(expected);
    testing_support::writeScripts(expected);
    ::unsetenv("COMSPEC");
  }
  void TearDown() override {
    app.reset();
    fs::remove_all(dir);
  }

  void start(std::vector<std::string> argv = {harness::builtProgram("mlogarch")}) {
    app = std::make_unique<harness::PtyScreen>(harness::PtyOptions{
        .argv = std::move(argv), .env = {{"MLOG_DRIVE_A", diskette.string()}}, .workingDir = dir.string()});
  }
  bool shows(int row, int col, const std::string& text) {
    return app->waitUntil(
        [&] { return app->rowCp437(row).compare(static_cast<std::size_t>(col - 1), text.size(), text) == 0; },
        patience);
  }
  bool atMenu() { return shows(5, 23, "Backup or Restore data files ? "); }
  bool atFileName() { return shows(5, 23, "Enter DOS file name(s) to backup"); }
  // What the program wrote to the terminal, standard error included.
  bool wrote(const std::string& text) { return app->transcript().find(text) != std::string::npos; }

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
      EXPECT_FALSE(fs::exists(diskette / "mntdata"));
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
// its script child, which has no standard input either, ends too.
TEST_F(MlogarchFaults, ClosedStandardInputStillRunsABackupToItsEnd) {
  start({"/bin/sh", "-c", "exec \"$0\" 0<&-", harness::builtProgram("mlogarch")});
  ASSERT_TRUE(atMenu());
  app->send("B\r");
  ASSERT_TRUE(shows(5, 23, "Enter DOS file name(s) to backup"));
  app->send("LOG.DAT\r");
  ASSERT_TRUE(shows(6, 25, "backup to A or B ==> "));
  app->send("A\r");
  // The script's PAUSE reads no key from a closed standard input: it goes
  // on, and mlogarch ends.
  auto status = app->waitForExit(patience);
  if (!status) {
    app->send(" ");
    status = app->waitForExit(patience);
  }
  ASSERT_TRUE(status.has_value()) << "still running";
  EXPECT_TRUE(WIFEXITED(*status) && WEXITSTATUS(*status) == 0) << *status;
  expectTerminalRestored();
  EXPECT_EQ(slurp(diskette / "mntdata/LOG.DAT"), "log records");
}

// With no terminal at all (no controlling one, standard input closed,
// output a pipe) it says so and ends at once.
TEST_F(MlogarchFaults, NoTerminalAtAllEndsAtOnce) {
  auto run = testing_support::runProgram("/bin/sh", {"-c", "exec setsid -w \"$0\" 0<&- 2>&1", MLOGARCH_PATH}, dir,
                                         {{"MLOG_DRIVE_A", diskette.string()}});
  ASSERT_FALSE(run.timedOut);
  EXPECT_EQ(run.exitCode, 1);
  EXPECT_NE(run.out.find("mlogarch: cannot use the terminal"), std::string::npos) << run.out;
  EXPECT_FALSE(fs::exists(diskette / "mntdata"));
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
  testing_support::makeFifo(dir / "mlogmain.scc");
  testing_support::makeFifo(dir / "mntdata/PIPE.DAT");
  testing_support::makeSocket(dir / "mntdata/SOCK.DAT");
  testing_support::makeDeviceLink(dir / "mntdata/NULL.DAT");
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
  ASSERT_TRUE(shows(6, 25, "backup to A or B ==> "));
  app->send("A\r");
  ASSERT_TRUE(app->waitUntil([&] { return wrote("Backup Complete"); }, patience));
  app->send(" ");
  EXPECT_EQ(app->exitCode(patience), 0);
  expectTerminalRestored();
  EXPECT_EQ(slurp(diskette / "mntdata/LOG.DAT"), "log records");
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
    SetUp();
    testing_support::writeScripts(dir);
    put(dir / "mlogrest.bat", "old restore");
    c.setUp();
    start();
    for (char key : c.keys + "\x1b") {
      app->waitForQuiet(100ms, patience);
      app->send(std::string(1, key));
    }
    EXPECT_EQ(app->exitCode(patience), 0);
    ::unsetenv("COMSPEC");
    expectTerminalRestored();
    EXPECT_TRUE(wrote(c.reason + "\r\n")) << app->transcript();
    EXPECT_EQ(slurp(dir / "mlogrest.bat"), c.restoreScript);
    EXPECT_FALSE(fs::exists(diskette / "mntdata"));
  }
}

}  // namespace
