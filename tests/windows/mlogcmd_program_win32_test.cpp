// mlogcmd.exe itself in a console (wine's, which a process in a
// pseudo-terminal has: tests.cmake runs this through script(1)): a small
// batch file's text read back from the console's cells, its COPY from a
// folder drive A: (MLOG_DRIVE_A), PAUSE and "Terminate batch job (Y/N)?"
// answered by key records, and its output into a pipe in UTF-8. Each run is
// bounded: ended after 30 seconds, or as soon as its folder holds more than
// a megabyte.
#include <windows.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "console_handles_win32.h"
#include "dos_command_runner.h"
#include "file_helpers.h"
#include "temp_folder.h"
#include "windows_process_start.h"

namespace {

namespace fs = std::filesystem;

// mlogcmd.exe beside this test binary (the build's bin folder).
std::wstring mlogcmdPath() {
  std::wstring self(MAX_PATH, L'\0');
  self.resize(::GetModuleFileNameW(nullptr, self.data(), static_cast<DWORD>(self.size())));
  return (fs::path(self).parent_path() / L"mlogcmd.exe").wstring();
}

std::uintmax_t bytesIn(const fs::path& folder) {
  std::uintmax_t total = 0;
  std::error_code error;
  for (fs::recursive_directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
    if (it->is_regular_file(error)) total += it->file_size(error);
  return total;
}

struct ProgramRun {
  DWORD exitCode = 0;
  bool bounded = false;  // ended by the test
};

// `mlogcmd /C line` in `folder` with these standard handles (inheritable).
ProgramRun runMlogcmd(const fs::path& folder, const std::wstring& line, HANDLE input, HANDLE output) {
  std::wstring command = L"\"" + mlogcmdPath() + L"\" /C " + line;
  PROCESS_INFORMATION process{};
  ProgramRun run;
  if (!mlogtest::startWithStandardHandles(command, folder.wstring().c_str(), input, output, &process)) {
    ADD_FAILURE() << "mlogcmd.exe did not start: error " << ::GetLastError();
    return run;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (::WaitForSingleObject(process.hProcess, 50) == WAIT_TIMEOUT) {
    if (std::chrono::steady_clock::now() > deadline || bytesIn(folder) > (1u << 20)) {
      ::TerminateProcess(process.hProcess, 255);
      ::WaitForSingleObject(process.hProcess, INFINITE);
      run.bounded = true;
      break;
    }
  }
  ::GetExitCodeProcess(process.hProcess, &run.exitCode);
  ::CloseHandle(process.hThread);
  ::CloseHandle(process.hProcess);
  return run;
}

class MlogcmdInAConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(console.open()) << "no console: run in a pseudo-terminal";
    // The console's own handles are the child's standard ones, whatever
    // this test's are.
    ::SetHandleInformation(input, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    ::SetHandleInformation(output, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    ::GetConsoleMode(input, &foundMode);
    // Key records wait in the buffer as keys (a Ctrl-C written while the
    // console takes it as the interrupt would signal every process on it).
    ::SetConsoleMode(input, foundMode & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT));
    fs::create_directories(folder / "a");
    ::SetEnvironmentVariableW(L"MLOG_DRIVE_A", (folder / "a").wstring().c_str());
  }
  void TearDown() override {
    ::SetEnvironmentVariableW(L"MLOG_DRIVE_A", nullptr);
    ::SetConsoleMode(input, foundMode);
  }
  // A blank console, the cursor at its top.
  void clearConsole() {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    ASSERT_TRUE(::GetConsoleScreenBufferInfo(output, &info));
    DWORD done = 0;
    const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
    ::FillConsoleOutputCharacterW(output, L' ', cells, COORD{0, 0}, &done);
    ::SetConsoleCursorPosition(output, COORD{0, 0});
  }
  // The console's first rows, each without its trailing blanks, one line each.
  std::wstring screenText(SHORT rows) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!::GetConsoleScreenBufferInfo(output, &info)) return L"(unreadable)";
    const SHORT width = info.dwSize.X;
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(width) * rows);
    SMALL_RECT region{0, 0, static_cast<SHORT>(width - 1), static_cast<SHORT>(rows - 1)};
    if (!::ReadConsoleOutputW(output, cells.data(), COORD{width, rows}, COORD{0, 0}, &region)) return L"(unreadable)";
    std::wstring text;
    for (SHORT y = 0; y < rows; ++y) {
      std::wstring row;
      for (SHORT x = 0; x < width; ++x) row += cells[static_cast<std::size_t>(y) * width + x].Char.UnicodeChar;
      row.erase(row.find_last_not_of(L' ') + 1);
      text += row + L"\n";
    }
    while (text.size() >= 2 && text.substr(text.size() - 2) == L"\n\n") text.pop_back();
    return text;
  }
  void typeKeys(const std::vector<INPUT_RECORD>& keys) {
    DWORD written = 0;
    ASSERT_TRUE(::WriteConsoleInputW(input, keys.data(), static_cast<DWORD>(keys.size()), &written));
    ASSERT_EQ(written, keys.size());
  }

  mlogtest::TempFolder folder{"mlogcmd_console"};
  test_console::OwnConsole console;
  HANDLE input = console.input;
  HANDLE output = console.output;
  DWORD foundMode = 0;
};

TEST_F(MlogcmdInAConsole, ABatchFileRunsWithItsKeysAndCopiesFromDriveA) {
  struct Case {
    const char* what;
    std::string batch;  // RUN.BAT, after "@ECHO OFF"
    std::vector<INPUT_RECORD> keys;
    std::wstring screen;
    DWORD exitCode;
    const char* driveA = "a";  // MLOG_DRIVE_A, in the test's folder
  };
  using test_console::keyRecord;
  const std::vector<Case> cases = {
      {"text in Unicode from code page 437, a COPY from A:",
       "ECHO Caf\x82 \xC9\xCD\xBB\r\nCOPY A:\\LOG.DAT C:\r\nIF EXIST LOG.DAT ECHO copied\r\n", {},
       L"Caf\u00e9 \u2554\u2550\u2557\n        1 file(s) copied\ncopied\n", 0},
      {"PAUSE waits for a key record; the key goes on",
       "ECHO before\r\nPAUSE\r\nECHO after\r\n", {keyRecord(true, 'X', L'x'), keyRecord(false, 'X', L'x')},
       L"before\nPress any key to continue . . .\nafter\n", 0},
      {"Ctrl-C at PAUSE asks, and Y ends the batch job",
       "ECHO before\r\nPAUSE\r\nECHO never\r\n",
       {keyRecord(true, 'C', 0x03, LEFT_CTRL_PRESSED), keyRecord(true, 'Y', L'y')},
       L"before\nPress any key to continue . . .^C\nTerminate batch job (Y/N)? y\n", 0},
      {"a file of the current folder onto A:, and back under another name",
       "COPY PLAIN.TXT A:\\\r\nCOPY A:PLAIN.TXT AGAIN.TXT\r\nIF EXIST AGAIN.TXT ECHO again\r\n", {},
       L"        1 file(s) copied\n        1 file(s) copied\nagain\n", 0},
      {"a drive that is not ready asks, from key records: Retry, then Fail",
       "COPY A:\\LOG.DAT C:\r\nECHO after\r\n", {keyRecord(true, 'R', L'r'), keyRecord(true, 'F', L'f')},
       L"\nNot ready reading drive A\nAbort, Retry, Fail?r\n\nNot ready reading drive A\nAbort, Retry, Fail?f\n"
       L"        0 file(s) copied\nafter\n",
       1, "missing"},
      {"COPY's failure is the exit status", "COPY A:\\NONE.DAT C:\r\n", {},
       L"File not found - A:\\NONE.DAT\n        0 file(s) copied\n", 1},
  };
  mlogtest::put(folder / "a/LOG.DAT", "the log\r\n");
  mlogtest::put(folder / "PLAIN.TXT", "plain\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(folder / "LOG.DAT");
    mlogtest::put(folder / "RUN.BAT", "@ECHO OFF\r\n" + c.batch);
    ::SetEnvironmentVariableW(L"MLOG_DRIVE_A", (folder / c.driveA).wstring().c_str());
    clearConsole();
    ::FlushConsoleInputBuffer(input);
    typeKeys(c.keys);
    ProgramRun run = runMlogcmd(folder, L"RUN", input, output);
    EXPECT_FALSE(run.bounded);
    EXPECT_EQ(run.exitCode, c.exitCode);
    EXPECT_EQ(screenText(8), c.screen);
  }
  EXPECT_EQ(mlogtest::slurp(folder / "a/LOG.DAT"), "the log\r\n");
  EXPECT_EQ(mlogtest::slurp(folder / "a/PLAIN.TXT"), "plain\r\n");
  EXPECT_EQ(mlogtest::slurp(folder / "AGAIN.TXT"), "plain\r\n");
}

// COPY CON: the console's own line editing (the mode the user's console
// has), its Unicode text in code page 437 whatever the console's input code
// page (here Windows-1252, where e acute is E9h), up to Ctrl-Z.
TEST_F(MlogcmdInAConsole, CopyConTakesTheTypedLinesInCodePage437) {
  using test_console::keyRecord;
  ::SetConsoleMode(input, foundMode);
  const UINT codePage = ::GetConsoleCP();
  ASSERT_TRUE(::SetConsoleCP(1252));
  mlogtest::put(folder / "RUN.BAT", "@ECHO OFF\r\nCOPY CON TYPED.TXT\r\n");
  clearConsole();
  typeKeys({keyRecord(true, 'O', L'o'), keyRecord(true, 'K', L'k'), keyRecord(true, 'E', L'\u00e9'),
            keyRecord(true, VK_RETURN, L'\r'), keyRecord(true, 'Z', 0x1A, LEFT_CTRL_PRESSED),
            keyRecord(true, VK_RETURN, L'\r')});
  ProgramRun run = runMlogcmd(folder, L"RUN", input, output);
  ::SetConsoleCP(codePage);
  EXPECT_FALSE(run.bounded);
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(mlogtest::slurp(folder / "TYPED.TXT"), "ok\x82\r\n");
}

// mlogcmd.exe as the interpreter mlogarch runs its scripts with when
// COMSPEC is not set (the one beside it): its quoted words arrive as the
// batch file's parameters.
TEST_F(MlogcmdInAConsole, TheCommandRunnersWordsAreTheBatchParameters) {
  mlogtest::put(folder / "MLOGBACK.BAT",
                "@ECHO OFF\r\nIF \"%1\"==\"A\" IF \"%2\"==\"LOG&1.DAT\" COPY PLAIN.TXT A:\\%2\r\n");
  mlogtest::put(folder / "PLAIN.TXT", "plain\r\n");
  const fs::path before = fs::current_path();
  fs::current_path(folder);
  const int status = dos::runCommandInterpreter((fs::path(mlogcmdPath())).string(), "mlogback.bat A LOG&1.DAT");
  fs::current_path(before);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(mlogtest::slurp(folder / "a/LOG&1.DAT"), "plain\r\n");
}

TEST_F(MlogcmdInAConsole, IntoAPipeTheTextIsUtf8) {
  mlogtest::put(folder / "RUN.BAT", "@ECHO OFF\r\nECHO Caf\x82 \xC9\xCD\xBB\r\nCLS\r\nECHO end\r\n");
  HANDLE read = nullptr, write = nullptr;
  SECURITY_ATTRIBUTES inherit{sizeof inherit, nullptr, TRUE};
  ASSERT_TRUE(::CreatePipe(&read, &write, &inherit, 1 << 16));
  ::SetHandleInformation(read, HANDLE_FLAG_INHERIT, 0);
  ProgramRun run = runMlogcmd(folder, L"RUN", input, write);
  ::CloseHandle(write);
  std::string bytes;
  char buffer[512];
  DWORD got = 0;
  while (::ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
  ::CloseHandle(read);
  EXPECT_FALSE(run.bounded);
  EXPECT_EQ(run.exitCode, 0u);
  EXPECT_EQ(bytes, "Caf\xC3\xA9 \xE2\x95\x94\xE2\x95\x90\xE2\x95\x97\r\nend\r\n");  // CLS writes nothing there
}

}  // namespace
