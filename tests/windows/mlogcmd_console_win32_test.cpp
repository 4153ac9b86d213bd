// mlogcmd's Windows platform files on a real console (wine's, which a
// process in a pseudo-terminal has: tests.cmake runs this through
// script(1)) and on pipes: the teletype's text comes back from the
// console's cells in Unicode and from a pipe in UTF-8, keys come from key
// records (Ctrl-C a key inside a batch job) or piped bytes, and the
// console's input mode is as before after each key.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "batch_break.h"
#include "console_handles_win32.h"
#include "key_source.h"
#include "standard_input_keys.h"
#include "teletype.h"

namespace command {
namespace {

// A standard handle swapped for the test's, the one found put back after.
class StandardHandle {
 public:
  StandardHandle(DWORD which, HANDLE handle) : which_(which), found_(::GetStdHandle(which)) {
    ::SetStdHandle(which_, handle);
  }
  ~StandardHandle() { ::SetStdHandle(which_, found_); }
  StandardHandle(const StandardHandle&) = delete;
  StandardHandle& operator=(const StandardHandle&) = delete;

 private:
  DWORD which_;
  HANDLE found_;
};

struct Pipe {
  Pipe() { ::CreatePipe(&read, &write, nullptr, 1 << 16); }
  ~Pipe() {
    closeWrite();
    ::CloseHandle(read);
  }
  void closeWrite() {
    if (write != nullptr) ::CloseHandle(write);
    write = nullptr;
  }
  std::string drain() {
    closeWrite();
    std::string bytes;
    char buffer[512];
    DWORD got = 0;
    while (::ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got > 0) bytes.append(buffer, got);
    return bytes;
  }
  HANDLE read = nullptr;
  HANDLE write = nullptr;
};

// A Ctrl-C key record written while the console takes Ctrl-C as the
// interrupt raises CTRL_C_EVENT, whose default handler would end the test
// binary with a status that wine may make 0: here it fails the test instead.
BOOL WINAPI unexpectedControlEvent(DWORD) {
  ADD_FAILURE() << "a console control event reached the test";
  return TRUE;
}

class OnConsole : public ::testing::Test {
 protected:
  void SetUp() override {
    ::SetConsoleCtrlHandler(unexpectedControlEvent, TRUE);
    ASSERT_TRUE(console.open()) << "no console: run in a pseudo-terminal";
    ::GetConsoleMode(input, &foundMode);
    // As a batch job's key wait holds it: Ctrl-C is a key.
    ::SetConsoleMode(input, foundMode & ~static_cast<DWORD>(ENABLE_PROCESSED_INPUT));
  }
  void TearDown() override {
    ::SetConsoleMode(input, foundMode);
    ::SetConsoleCtrlHandler(unexpectedControlEvent, FALSE);
  }
  DWORD foundMode = 0;
  std::wstring row(SHORT y, SHORT length) {
    std::vector<CHAR_INFO> cells(static_cast<std::size_t>(length));
    SMALL_RECT region{0, y, static_cast<SHORT>(length - 1), y};
    if (!::ReadConsoleOutputW(output, cells.data(), COORD{length, 1}, COORD{0, 0}, &region)) return L"(unreadable)";
    std::wstring text;
    for (const CHAR_INFO& cell : cells) text += cell.Char.UnicodeChar;
    return text;
  }
  test_console::OwnConsole console;
  HANDLE input = console.input;
  HANDLE output = console.output;
};

TEST_F(OnConsole, TextAndGlyphsComeBackFromTheCellsInUnicode) {
  StandardHandle out(STD_OUTPUT_HANDLE, output);
  Teletype screen(standardOutputTeletype());
  screen.clearScreen();
  // The program's text: its line end acts, 82h is e acute. A name's
  // bytes: every control code a glyph (01h the smiling face, 1Bh the
  // left arrow), so an escape sequence never acts; box glyphs in Unicode.
  screen.print("caf\x82\r\n");
  screen.printLine("\x01\x1b[2J\xC9\xCD\xBB");
  screen.flush();
  EXPECT_EQ(row(0, 5), L"caf\u00e9 ");
  EXPECT_EQ(row(1, 8), L"\u263a\u2190[2J\u2554\u2550\u2557");
  CONSOLE_SCREEN_BUFFER_INFO info{};
  ASSERT_TRUE(::GetConsoleScreenBufferInfo(output, &info));
  EXPECT_EQ(info.dwCursorPosition.X, 0);
  EXPECT_EQ(info.dwCursorPosition.Y, 2);

  screen.clearScreen();
  EXPECT_EQ(row(0, 5), L"     ");
  ASSERT_TRUE(::GetConsoleScreenBufferInfo(output, &info));
  EXPECT_EQ(info.dwCursorPosition.X, 0);
  EXPECT_EQ(info.dwCursorPosition.Y, 0);
}

// Noted interrupts for the key wait: one, noted after `looksBefore` looks
// that found none (0: before the wait).
class NotedBreaks : public BreakRequests {
 public:
  explicit NotedBreaks(int looksBefore = 0) : looksBefore_(looksBefore) {}
  void watch(bool) override {}
  bool take() override {
    if (taken_) return false;
    if (looksBefore_-- > 0) return false;
    taken_ = true;
    return true;
  }

 private:
  int looksBefore_;
  bool taken_ = false;
};

TEST_F(OnConsole, KeysComeFromKeyRecordsAndTheInputModeIsGivenBack) {
  StandardHandle in(STD_INPUT_HANDLE, input);
  Pipe nowhere;
  StandardHandle out(STD_OUTPUT_HANDLE, nowhere.write);
  DWORD before = 0;
  ASSERT_TRUE(::GetConsoleMode(input, &before));
  const std::vector<INPUT_RECORD> records = {
      test_console::keyRecord(true, 'Y', L'y'),
      test_console::keyRecord(false, 'Y', L'y'),
      test_console::keyRecord(true, VK_SHIFT, 0, SHIFT_PRESSED),
      test_console::keyRecord(true, 'E', L'\u00c9', SHIFT_PRESSED),
      test_console::keyRecord(true, VK_F1, 0),
      test_console::keyRecord(true, 'C', 0x03, LEFT_CTRL_PRESSED),
  };
  DWORD written = 0;
  ASSERT_TRUE(::WriteConsoleInputW(input, records.data(), static_cast<DWORD>(records.size()), &written));
  ASSERT_EQ(written, records.size());

  Teletype screen(standardOutputTeletype());
  StandardInputKeys keys(screen);
  keys.breakAsKey(true);
  struct Step {
    const char* what;
    char key;
  };
  const std::vector<Step> steps = {
      {"a letter; its release and Shift alone type nothing", 'y'},
      {"a letter of code page 437", '\x90'},
      {"an extended key is NUL first, as DOS reads it", '\0'},
      {"Ctrl-C inside a batch job", breakKey},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.what);
    EXPECT_EQ(keys.readKey(), std::optional<char>(step.key));
    DWORD after = 0;
    ASSERT_TRUE(::GetConsoleMode(input, &after));
    EXPECT_EQ(after, before);
  }
}

TEST_F(OnConsole, AnInterruptNotedBeforeTheWaitIsTheBreakKey) {
  StandardHandle in(STD_INPUT_HANDLE, input);
  Pipe nowhere;
  StandardHandle out(STD_OUTPUT_HANDLE, nowhere.write);
  const INPUT_RECORD letter = test_console::keyRecord(true, 'N', L'n');
  DWORD written = 0;
  ASSERT_TRUE(::WriteConsoleInputW(input, &letter, 1, &written));
  Teletype screen(standardOutputTeletype());
  NotedBreaks breaks;
  StandardInputKeys keys(screen, &breaks);
  keys.breakAsKey(true);
  EXPECT_EQ(keys.readKey(), std::optional<char>(breakKey));
  EXPECT_EQ(keys.readKey(), std::optional<char>('n'));  // the key typed stays for the next wait
}

// Ctrl-Break is the console's control event even while Ctrl-C is a key:
// noted while the wait finds no key, it ends the wait as the break key.
TEST_F(OnConsole, AnInterruptNotedDuringTheWaitEndsItAsTheBreakKey) {
  StandardHandle in(STD_INPUT_HANDLE, input);
  Pipe nowhere;
  StandardHandle out(STD_OUTPUT_HANDLE, nowhere.write);
  Teletype screen(standardOutputTeletype());
  NotedBreaks breaks(3);
  StandardInputKeys keys(screen, &breaks);
  keys.breakAsKey(true);
  EXPECT_EQ(keys.readKey(), std::optional<char>(breakKey));
}

TEST(IntoAPipe, TheBytesAreUtf8AsOnLinuxAndNoClear) {
  struct Case {
    const char* what;
    void (*write)(Teletype&);
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"the program's text: control codes as they are, the rest in UTF-8",
       [](Teletype& t) { t.print("caf\x82\a\r\n"); }, "caf\xC3\xA9\a\r\n"},
      {"a name's bytes: every control code a glyph but the tab",
       [](Teletype& t) { t.printGlyphs("\x01\t\x1b\xC9"); }, "\xE2\x98\xBA\t\xE2\x86\x90\xE2\x95\x94"},
      {"a clear writes nothing", [](Teletype& t) { t.print("A"); t.clearScreen(); t.print("B"); }, "AB"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    Pipe pipe;
    {
      StandardHandle out(STD_OUTPUT_HANDLE, pipe.write);
      Teletype screen(standardOutputTeletype());
      c.write(screen);
    }
    EXPECT_EQ(pipe.drain(), c.bytes);
  }
}

TEST(FromAPipe, AnswersStandOneToALineAndTheEndIsNoKey) {
  Pipe pipe;
  const std::string answers = "y\r\n\nN\n";
  DWORD written = 0;
  ASSERT_TRUE(::WriteFile(pipe.write, answers.data(), static_cast<DWORD>(answers.size()), &written, nullptr));
  pipe.closeWrite();
  StandardHandle in(STD_INPUT_HANDLE, pipe.read);
  Teletype screen;
  StandardInputKeys keys(screen);
  EXPECT_EQ(keys.readKey(), std::optional<char>('y'));
  EXPECT_EQ(keys.readKey(), std::optional<char>('N'));
  EXPECT_EQ(keys.readKey(), std::nullopt);
}

}  // namespace
}  // namespace command
