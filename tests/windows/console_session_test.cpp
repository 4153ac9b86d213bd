// The console harness itself, on a console window of its own in the
// virtual X server: key records reach the program whole, the screen comes
// back cell for cell, the exit code is the program's, the program ends with
// the session; and, driven by it, mlogbar.exe's character chart waits for a
// key press and gives the console back as it was.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "console_session.h"
#include "file_helpers.h"
#include "temp_folder.h"

namespace mlogtest {
namespace {

using namespace std::chrono_literals;
constexpr auto patience = 20s;

std::wstring program(const char* name) { return windowsPath(std::string(MLOG_WINDOWS_BIN) + "/" + name); }

class ConsoleHarness : public ::testing::Test {
 protected:
  static void SetUpTestSuite() { console = new OwnConsole(); }
  static void TearDownTestSuite() {
    delete console;
    console = nullptr;
  }
  void SetUp() override { console->fill(L'.', 0x07); }
  static OwnConsole* console;
};
OwnConsole* ConsoleHarness::console = nullptr;

TEST_F(ConsoleHarness, KeyRecordsArriveWithEveryField) {
  struct Case {
    const char* what;
    KeyRecords keys;
    std::vector<std::wstring> lines;  // virtual key, scan code, character, control-key state
  };
  const std::vector<Case> cases = {
      {"a small letter", typed("a"), {L"0041 1E 0061 00000000"}},
      {"Shift, then the capital", typed("B"), {L"0010 2A 0000 00000010", L"0042 30 0042 00000010"}},
      {"punctuation with Caps Lock on", typed(".\\", CAPSLOCK_ON),
       {L"00BE 34 002E 00000080", L"00DC 2B 005C 00000080"}},
      {"Home is an enhanced key; Num Lock on", press(home, NUMLOCK_ON), {L"0024 47 0000 00000120"}},
      {"F10 with Scroll Lock on", press(f10, SCROLLLOCK_ON), {L"0079 44 0000 00000040"}},
      {"Enter", press(enter), {L"000D 1C 000D 00000000"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    console->fill(L'.', 0x07);
    ConsoleSession app(*console, {.argv = {program("key_record_echo.exe")}});
    ASSERT_TRUE(app.waitForText(1, 1, L"ready", patience));
    app.send(c.keys + press(escape));
    ASSERT_TRUE(app.waitForText(static_cast<int>(c.lines.size()) + 2, 1, L"001B 01 001B", patience));
    for (std::size_t i = 0; i < c.lines.size(); ++i)
      EXPECT_EQ(app.textAt(static_cast<int>(i) + 2, 1, c.lines[i].size()), c.lines[i]);
    EXPECT_EQ(app.exitCode(patience), static_cast<long>(c.lines.size()) + 1) << "its key presses, Esc's included";
  }
}

TEST_F(ConsoleHarness, CellsComeBackWithTheirAttributes) {
  ConsoleSession app(*console, {.argv = {program("key_record_echo.exe")}});
  ASSERT_TRUE(app.waitForText(1, 1, L"ready", patience));
  // The fill stands where the program wrote nothing.
  EXPECT_EQ(app.cell(25, 80).Char.UnicodeChar, L'.');
  EXPECT_EQ(app.cell(25, 80).Attributes, 0x07);
  EXPECT_EQ(app.textAt(1, 1, 7), L"ready..");
  app.send(press(escape));
  EXPECT_EQ(app.exitCode(patience), 1);
}

TEST_F(ConsoleHarness, TheProgramEndsWithTheSession) {
  DWORD id = 0;
  {
    ConsoleSession app(*console, {.argv = {program("key_record_echo.exe")}});
    ASSERT_TRUE(app.waitForText(1, 1, L"ready", patience));
    id = app.processId();
    EXPECT_TRUE(app.running());
    EXPECT_EQ(app.waitForExit(100ms), std::nullopt) << "it waits for keys";
  }
  HANDLE process = ::OpenProcess(SYNCHRONIZE, FALSE, id);
  if (process != nullptr) {
    EXPECT_EQ(::WaitForSingleObject(process, 0), WAIT_OBJECT_0) << "still running";
    ::CloseHandle(process);
  }
}

// Ctrl-C typed where the console processes it: a signal to every process
// on the console, which ends a program without a handler of its own, and
// not the harness. (Wine's default handler exits with 0, Windows' with
// STATUS_CONTROL_C_EXIT: what shows it was the signal is that the program
// got no key.)
TEST_F(ConsoleHarness, CtrlCEndsTheProgramAndNotTheHarness) {
  ConsoleSession app(*console, {.argv = {program("key_record_echo.exe")}});
  ASSERT_TRUE(app.waitForText(1, 1, L"ready", patience));
  DWORD mode = 0;
  ASSERT_TRUE(::GetConsoleMode(console->input(), &mode));
  ASSERT_TRUE(::SetConsoleMode(console->input(), mode | ENABLE_PROCESSED_INPUT));
  app.send(press(ctrlC));
  EXPECT_NE(app.exitCode(patience), -1) << "it did not end";
  EXPECT_EQ(app.textAt(2, 1, 4), L"....") << "Ctrl-C reached it as a key record";
}

TEST_F(ConsoleHarness, MlogbarChartWaitsForAKeyPressAndGivesTheConsoleBack) {
  TempFolder dir("console_session_test");
  put(dir / "mlogbar.dat", "120.5\r\n300\r\n45.25\r\n");
  const ConsoleLook before = console->look();
  ConsoleSession app(*console, {.argv = {program("mlogbar.exe")},
                                .workingDir = dir.path().wstring(),
                                .env = {{L"MLOG_DISPLAY", L"terminal"}}});
  ASSERT_TRUE(app.waitForTextAnywhere(L"MOTORLOG V3.1", patience));
  ASSERT_TRUE(app.waitForTextAnywhere(L"Months", patience));
  EXPECT_NE(app.cell(25, 80).Char.UnicodeChar, L'.') << "the chart has a buffer of its own";
  // Neither a lone Shift nor a release ends it.
  app.send(KeyRecords{typed("A").front()} + KeyRecords{typed("A").back()});
  EXPECT_EQ(app.waitForExit(500ms), std::nullopt);
  app.send(typed("x"));
  EXPECT_EQ(app.exitCode(patience), 0);
  EXPECT_EQ(describe(console->look()), describe(before));
  EXPECT_EQ(console->screen().back().Char.UnicodeChar, L'.') << "the user's buffer is the active one again";
}

}  // namespace
}  // namespace mlogtest
