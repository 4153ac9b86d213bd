#pragma once
// Runs a program on this process's Windows console and drives it as a user
// at the keyboard would, for end-to-end tests under wine:
//
//     mlogtest::OwnConsole console;          // a console window of its own
//     mlogtest::ConsoleSession app(console, {.argv = {program}, .workingDir = dir});
//     ASSERT_TRUE(app.waitForText(5, 23, L"Backup or Restore", 10s));
//     app.send(mlogtest::typed("b") + mlogtest::press(mlogtest::enter));
//     EXPECT_EQ(app.cell(6, 23).Attributes, 0x30);
//     EXPECT_EQ(app.exitCode(10s), 0);
//
// Keys go in as whole key records (WriteConsoleInputW): virtual key, BIOS
// scan code, character and control-key state with the enhanced flag and
// the locks. The screen comes back from the console's active screen buffer
// (ReadConsoleOutputW), characters and attribute bytes. Every wait is
// bounded and returns false/nullopt when its time runs out; the program
// and every process it starts run in a job that ends with the session and
// with this process however it ends (JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE).
//
// The program shares the console: one session at a time. Wine's console
// keeps a read that a killed program left pending and gives it the next
// keys: after a session had to end its program, use a new OwnConsole.
#include <windows.h>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace mlogtest {

using KeyRecords = std::vector<INPUT_RECORD>;
KeyRecords operator+(KeyRecords a, const KeyRecords& b);

// A key as the keyboard reports it: its virtual key, its scan code (set 1,
// as the BIOS gives it), the character it types and the control-key state.
struct ConsoleKey {
  WORD virtualKey;
  WORD scanCode;
  wchar_t ch;
  DWORD state = 0;
};
inline constexpr ConsoleKey enter{VK_RETURN, 0x1C, L'\r'};
inline constexpr ConsoleKey escape{VK_ESCAPE, 0x01, 0x1B};
inline constexpr ConsoleKey space{VK_SPACE, 0x39, L' '};
inline constexpr ConsoleKey f10{VK_F10, 0x44, 0};
inline constexpr ConsoleKey home{VK_HOME, 0x47, 0, ENHANCED_KEY};
inline constexpr ConsoleKey ctrlC{'C', 0x2E, 0x03, LEFT_CTRL_PRESSED};

// A press and a release of `key`, with `locks` (CAPSLOCK_ON, NUMLOCK_ON,
// SCROLLLOCK_ON) added to its state.
KeyRecords press(ConsoleKey key, DWORD locks = 0);
// Printable ASCII typed on a US keyboard: each character's key pressed and
// released, Shift held around the shifted ones. Throws std::invalid_argument
// for a character that layout has no key for.
KeyRecords typed(std::string_view text, DWORD locks = 0);

struct ConsoleProgram {
  std::vector<std::wstring> argv;  // argv[0] the program's path (a Unix path reads as Z:)
  std::wstring workingDir{};       // empty: ours
  // Added to ours, or replacing; an empty value takes the variable out.
  std::vector<std::pair<std::wstring, std::wstring>> env{};
};

// What a program may change on the console and is to give back.
struct ConsoleLook {
  COORD size{};
  SMALL_RECT window{};
  WORD attributes = 0;
  COORD cursorPosition{};
  CONSOLE_CURSOR_INFO cursor{};
  DWORD inputMode = 0;
  DWORD outputMode = 0;
  bool operator==(const ConsoleLook& other) const;
};
// One line that names every part, for a failing comparison.
std::string describe(const ConsoleLook& look);

// A fresh console for this process (FreeConsole, then AllocConsole): under
// wine a console window on the X display, whose buffer can change size as
// on Windows (the console wine gives a program in a pseudo-terminal
// cannot). Ctrl-C and Ctrl-Break on it do not end this process: they are
// for the program under test.
class OwnConsole {
 public:
  OwnConsole();
  ~OwnConsole();
  OwnConsole(const OwnConsole&) = delete;
  OwnConsole& operator=(const OwnConsole&) = delete;

  HANDLE input() const { return input_; }
  // The active screen buffer, opened afresh: a program may have made its
  // own buffer the active one.
  HANDLE activeOutput() const;
  ConsoleLook look() const;
  // The active buffer's first 25 rows of 80 cells.
  std::vector<CHAR_INFO> screen() const;
  // Those rows as UTF-8 text, one line each, for a failing test's message.
  std::string screenText() const;
  // The buffer's size and window as in `look` (taken before), or as near as
  // the console allows, for a test that must not start on what an earlier
  // one left.
  void resize(const ConsoleLook& look) const;
  // Every cell of the active buffer `ch` in `attribute`, the cursor home,
  // no key records waiting.
  void fill(wchar_t ch, WORD attribute) const;

 private:
  HANDLE input_ = INVALID_HANDLE_VALUE;
};

class ConsoleSession {
 public:
  using Duration = std::chrono::milliseconds;

  // Starts the program on `console`. Throws std::runtime_error when it
  // cannot be started.
  ConsoleSession(const OwnConsole& console, const ConsoleProgram& program);
  // Ends the program and all it started, if they still run.
  ~ConsoleSession();
  ConsoleSession(const ConsoleSession&) = delete;
  ConsoleSession& operator=(const ConsoleSession&) = delete;

  void send(const KeyRecords& records) const;

  // Row 1-25, column 1-80 of the active buffer's first 25 rows.
  CHAR_INFO cell(int row, int col) const;
  std::vector<CHAR_INFO> screen() const { return console_.screen(); }
  // The characters at (row, col) on, as many as `text` has.
  std::wstring textAt(int row, int col, std::size_t length) const;

  // Checks the predicate every 10 ms until it holds or the time runs out
  // (or the program ends and it still does not hold); returns whether it held.
  bool waitUntil(const std::function<bool()>& predicate, Duration timeout) const;
  bool waitForText(int row, int col, std::wstring_view text, Duration timeout) const;
  // `text` on any of the 25 rows.
  bool waitForTextAnywhere(std::wstring_view text, Duration timeout) const;

  bool running() const;
  DWORD processId() const { return processId_; }
  // The exit code once the program ended; nullopt if it still runs after `timeout`.
  std::optional<DWORD> waitForExit(Duration timeout) const;
  // The exit code, or -1 if it did not end within `timeout`.
  long exitCode(Duration timeout) const;

 private:
  const OwnConsole& console_;
  HANDLE job_ = nullptr;
  HANDLE process_ = nullptr;
  DWORD processId_ = 0;
};

// A Unix path as wine names it (Z: is the Unix root); any other path as it is.
std::wstring windowsPath(std::string_view path);
// UTF-8 as wide text.
std::wstring wide(std::string_view text);

}  // namespace mlogtest
