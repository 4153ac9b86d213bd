// mlogarch.exe end to end on a console window of its own in the virtual X
// server, driven by key records and read back cell for cell: the menu as
// the Linux build's terminal shows it, a backup through wine's cmd.exe onto
// drive A:, the error trap while drive B: has no diskette, and the console
// given back as it was on the ways out. A: and B: are folders of the test's
// own (with_wine_drives.sh, which names them in MLOG_TEST_DRIVES); the
// Linux build's menu comes from pty_screen_dump (MLOG_LINUX_MENU).
#include <windows.h>
// After windows.h, which it needs.
#include <tlhelp32.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#include "console_session.h"
#include "file_helpers.h"
#include "screen_image.h"
#include "temp_folder.h"

namespace mlogtest {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
constexpr auto patience = 20s;

std::string environment(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "";
}

class MlogarchConsole : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    console = new OwnConsole();
    fresh = new ConsoleLook(console->look());
  }
  static void TearDownTestSuite() {
    delete console;
    delete fresh;
    console = nullptr;
    fresh = nullptr;
  }

  void SetUp() override {
    ASSERT_FALSE(environment("MLOG_TEST_DRIVES").empty()) << "run through with_wine_drives.sh";
    fs::create_directories(data);
    put(data / "LOG.DAT", "1,03/12/1990,Oil and filter\r\n");
    put(data / "FUEL.DAT", "1,03/14/1990,12.4\r\n");
    put(dir / "mlogmain.scc", screenImageOf('#', 14 | 5 << 4));
    fs::remove_all(driveB);
    console->resize(*fresh);
    console->fill(L'.', 0x07);
  }
  void TearDown() override {
    if (HasFailure()) std::cout << "The console at the end:\n" << console->screenText();
    const bool killed = app && app->running();
    app.reset();
    if (killed) freshConsole();
  }
  // Wine's console keeps a read that a killed program left pending (cmd.exe's
  // PAUSE) and would give it the next test's keys: after a kill, a new one.
  static void freshConsole() {
    delete console;
    console = new OwnConsole();
  }

  // With wine's cmd.exe as the command interpreter, or as `env` says; A:
  // and B: are the machine's own (neither MLOG_DRIVE_A nor MLOG_DRIVE_B set).
  void start(std::vector<std::pair<std::wstring, std::wstring>> env = {}) {
    env.insert(env.begin(),
               {{L"COMSPEC", L"C:\\windows\\system32\\cmd.exe"}, {L"MLOG_DRIVE_A", L""}, {L"MLOG_DRIVE_B", L""}});
    app = std::make_unique<ConsoleSession>(
        *console,
        ConsoleProgram{.argv = {windowsPath(MLOG_MLOGARCH)}, .workingDir = dir.path().wstring(), .env = env});
  }
  // A look of the user's own, unlike the program's: colours, cursor place
  // and height, a buffer that is not 80x25.
  ConsoleLook userLook() {
    HANDLE output = console->activeOutput();
    EXPECT_TRUE(::SetConsoleTextAttribute(output, 0x1E));
    EXPECT_TRUE(::SetConsoleCursorPosition(output, COORD{5, 7}));
    CONSOLE_CURSOR_INFO tall{50, TRUE};
    EXPECT_TRUE(::SetConsoleCursorInfo(output, &tall));
    ::CloseHandle(output);
    const ConsoleLook look = console->look();
    EXPECT_NE(look.size.Y, 25) << "a console that is 80x25 already shows nothing";
    return look;
  }
  bool atMenu() { return app->waitForText(5, 23, L"Backup or Restore data files ? ", patience); }
  bool atFileName() { return app->waitForText(5, 23, L"Enter DOS file name(s) to backup", patience); }
  bool atBackupDrive() { return app->waitForText(6, 25, L"backup to A or B ==> ", patience); }
  void reachBackupDrive(const std::string& fileSpec) {
    ASSERT_TRUE(atMenu());
    app->send(typed("b") + press(enter));
    ASSERT_TRUE(atFileName());
    app->send(typed(fileSpec) + press(enter));
    ASSERT_TRUE(atBackupDrive());
  }
  // The script has run to its PAUSE with `report` shown: a key ends it,
  // and mlogarch with it.
  void finishScript(const std::wstring& report) {
    ASSERT_TRUE(app->waitForTextAnywhere(report, patience));
    ASSERT_TRUE(app->waitForTextAnywhere(L"Press any key to continue", patience));
    app->send(press(space));
    EXPECT_EQ(app->exitCode(patience), 0);
  }
  bool attributeAt(int row, int col, WORD attribute) {
    return app->waitUntil([&] { return app->cell(row, col).Attributes == attribute; }, patience);
  }

  static OwnConsole* console;
  static ConsoleLook* fresh;  // as the new console came
  TempFolder dir{"mlogarch_console_test"};
  fs::path data = dir / "mntdata";
  fs::path driveA = windowsPath(environment("MLOG_TEST_DRIVES") + "/drive-a");
  fs::path driveB = windowsPath(environment("MLOG_TEST_DRIVES") + "/drive-b");
  std::unique_ptr<ConsoleSession> app;
};
OwnConsole* MlogarchConsole::console = nullptr;
ConsoleLook* MlogarchConsole::fresh = nullptr;

// The processes `parent` started that are still there.
std::vector<DWORD> childrenOf(DWORD parent) {
  std::vector<DWORD> children;
  HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return children;
  PROCESSENTRY32W entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry))
    if (entry.th32ParentProcessID == parent) children.push_back(entry.th32ProcessID);
  ::CloseHandle(snapshot);
  return children;
}

bool ended(DWORD id) {
  HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, id);
  if (process == nullptr) return true;
  const bool gone = ::WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
  ::CloseHandle(process);
  return gone;
}

// A cell of pty_screen_dump's screen as this console holds it: "-", the
// cell the program left as it found it, is our fill; else the code point,
// the text colour (plus 16 blinking: bit 7 of the attribute byte) and the
// background.
std::string consoleToken(const CHAR_INFO& cell) {
  if (cell.Char.UnicodeChar == L'.' && cell.Attributes == 0x07) return "-";
  std::ostringstream out;
  out << std::hex << std::uppercase << static_cast<unsigned>(cell.Char.UnicodeChar) << std::dec << "."
      << (cell.Attributes & 0x0F) + ((cell.Attributes & 0x80) ? 16 : 0) << "." << ((cell.Attributes >> 4) & 0x07);
  return out.str();
}

std::vector<std::vector<std::string>> tokenRows(std::istream& in, int rows) {
  std::vector<std::vector<std::string>> out;
  std::string line;
  for (int row = 0; row < rows && std::getline(in, line); ++row) {
    std::istringstream cells(line);
    out.emplace_back(std::istream_iterator<std::string>(cells), std::istream_iterator<std::string>());
  }
  return out;
}

TEST_F(MlogarchConsole, MenuStandsCellForCellAsOnLinux) {
  std::ifstream reference(fs::path(windowsPath(environment("MLOG_LINUX_MENU"))));
  ASSERT_TRUE(reference) << "no Linux menu (MLOG_LINUX_MENU)";
  const std::vector<std::vector<std::string>> linux = tokenRows(reference, 25);
  ASSERT_EQ(linux.size(), 25u);
  std::string cursorWord;
  int cursorRow = 0, cursorCol = 0, cursorVisible = 0;
  reference >> cursorWord >> cursorRow >> cursorCol >> cursorVisible;
  ASSERT_EQ(cursorWord, "cursor");

  start();
  ASSERT_TRUE(atMenu());
  auto windows = [&] {
    std::vector<std::vector<std::string>> rows(25);
    const std::vector<CHAR_INFO> cells = app->screen();
    for (std::size_t i = 0; i < cells.size(); ++i) rows[i / 80].push_back(consoleToken(cells[i]));
    return rows;
  };
  // Row, column and visibility, 1 for shown.
  auto cursorNow = [&] {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    CONSOLE_CURSOR_INFO cursor{};
    HANDLE output = console->activeOutput();
    ::GetConsoleScreenBufferInfo(output, &info);
    ::GetConsoleCursorInfo(output, &cursor);
    ::CloseHandle(output);
    return std::vector<int>{info.dwCursorPosition.Y + 1, info.dwCursorPosition.X + 1, cursor.bVisible ? 1 : 0};
  };
  const std::vector<int> linuxCursor{cursorRow, cursorCol, cursorVisible};
  // The frame may reach the console in more than one write, and the cursor
  // is placed after the cells.
  app->waitUntil([&] { return windows() == linux && cursorNow() == linuxCursor; }, patience);
  const std::vector<std::vector<std::string>> shown = windows();
  for (int row = 0; row < 25; ++row)
    for (int col = 0; col < 80; ++col)
      EXPECT_EQ(shown[row][col], linux[row].at(col)) << "at row " << row + 1 << ", column " << col + 1;
  EXPECT_EQ(cursorNow(), linuxCursor) << "row, column, shown";
  app->send(press(escape));
  EXPECT_EQ(app->exitCode(patience), 0);
}

TEST_F(MlogarchConsole, BacksUpThroughCmdOntoDriveA) {
  start();
  reachBackupDrive("LOG.DAT");
  app->send(typed("a") + press(enter));
  // wine's cmd.exe says so, not mlogcmd.exe beside mlogarch.exe ("continue . . .").
  ASSERT_TRUE(app->waitForTextAnywhere(L"Press any key to continue...", patience));
  finishScript(L"Backup Complete ......");
  EXPECT_EQ(slurp(driveA / "mntdata" / "LOG.DAT"), slurp(data / "LOG.DAT"));
  EXPECT_FALSE(fs::exists(driveA / "mntdata" / "FUEL.DAT"));
  EXPECT_EQ(fs::file_size(dir / "mlogback.bat"), 272u);
  EXPECT_EQ(fs::file_size(dir / "mlogrest.bat"), 328u);
}

// A test that ends while the script waits at its PAUSE ends the command
// interpreter too, not mlogarch alone.
TEST_F(MlogarchConsole, TheSessionEndsTheScriptsInterpreterWithMlogarch) {
  start();
  reachBackupDrive("LOG.DAT");
  app->send(typed("a") + press(enter));
  ASSERT_TRUE(app->waitForTextAnywhere(L"Press any key to continue...", patience));
  const DWORD mlogarch = app->processId();
  const std::vector<DWORD> interpreter = childrenOf(mlogarch);
  ASSERT_EQ(interpreter.size(), 1u) << "cmd.exe";
  app.reset();
  EXPECT_TRUE(ended(mlogarch));
  EXPECT_TRUE(ended(interpreter.front())) << "cmd.exe outlived the session";
  freshConsole();
}

// The key after the message retries; whether a key while the drive is
// still empty shows it again is the Linux tests' (here the test could not
// tell the retry from the message that stayed).
TEST_F(MlogarchConsole, DriveWithoutDisketteRetriesAfterAKeyOnceItIsThere) {
  start();
  reachBackupDrive("*.DAT");
  app->send(typed("b") + press(enter));
  ASSERT_TRUE(app->waitForText(9, 23, L"Disk Drive not ready !", patience));
  EXPECT_TRUE(attributeAt(9, 23, 0x4B)) << "11 on 4";
  EXPECT_EQ(app->waitForExit(300ms), std::nullopt) << "it waits for a key";
  fs::create_directories(driveB);
  app->send(typed("x"));
  finishScript(L"Backup Complete ......");
  EXPECT_EQ(slurp(driveB / "mntdata" / "LOG.DAT"), slurp(data / "LOG.DAT"));
  EXPECT_EQ(slurp(driveB / "mntdata" / "FUEL.DAT"), slurp(data / "FUEL.DAT"));
}

TEST_F(MlogarchConsole, EscOutGivesTheConsoleBackAsItWas) {
  const ConsoleLook before = userLook();
  start();
  ASSERT_TRUE(atMenu());
  const ConsoleLook during = console->look();
  EXPECT_EQ(during.size.X, 80);
  EXPECT_EQ(during.size.Y, 25);
  app->send(typed("b") + press(enter));
  ASSERT_TRUE(atFileName());
  app->send(press(escape));
  ASSERT_TRUE(atMenu());
  app->send(press(escape));
  EXPECT_EQ(app->exitCode(patience), 0);
  EXPECT_EQ(describe(console->look()), describe(before));
}

// Ctrl-C while mlogarch holds the console: a signal only where the console
// processes it, which mlogarch's key input does not ask for, so the test
// turns it on behind the program's back, as Ctrl-Break always is on
// Windows (wine's console signals only Ctrl-C typed, and its
// GenerateConsoleCtrlEvent fails). The handler gives the console back and
// the default one ends the process (with 0 under wine, which is why the
// code is not checked).
TEST_F(MlogarchConsole, CtrlCSignalGivesTheConsoleBackAsItWas) {
  const ConsoleLook before = userLook();
  start();
  ASSERT_TRUE(atMenu());
  app->send(press(ctrlC));  // in the program's own mode a key, which ends nothing
  EXPECT_EQ(app->waitForExit(500ms), std::nullopt);
  DWORD mode = 0;
  ASSERT_TRUE(::GetConsoleMode(console->input(), &mode));
  ASSERT_TRUE(::SetConsoleMode(console->input(), mode | ENABLE_PROCESSED_INPUT));
  app->send(press(ctrlC));
  EXPECT_NE(app->exitCode(patience), -1) << "it did not end";
  EXPECT_EQ(describe(console->look()), describe(before));
}

// mlogcmd.exe as the command interpreter, where Ctrl-C at the script's
// PAUSE is a key of the batch job's: it asks, and Y ends the job. mlogarch
// ends after it as after any script, giving the console back.
TEST_F(MlogarchConsole, CtrlCAtMlogcmdsPauseEndsTheJobAndTheConsoleIsGivenBack) {
  const ConsoleLook before = userLook();
  std::wstring mlogcmd = windowsPath(MLOG_MLOGARCH);
  mlogcmd.replace(mlogcmd.rfind(L"mlogarch.exe"), 12, L"mlogcmd.exe");
  start({{L"COMSPEC", mlogcmd}});
  reachBackupDrive("LOG.DAT");
  app->send(typed("a") + press(enter));
  ASSERT_TRUE(app->waitForTextAnywhere(L"Press any key to continue . . .", patience));
  EXPECT_EQ(slurp(driveA / "mntdata" / "LOG.DAT"), slurp(data / "LOG.DAT"));
  app->send(press(ctrlC));
  ASSERT_TRUE(app->waitForTextAnywhere(L"Terminate batch job (Y/N)?", patience));
  app->send(typed("y") + press(enter));
  EXPECT_EQ(app->exitCode(patience), 0);
  EXPECT_EQ(describe(console->look()), describe(before));
}

}  // namespace
}  // namespace mlogtest
