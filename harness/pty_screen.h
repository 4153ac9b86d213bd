#pragma once
// Runs a program in a pseudo-terminal and shows what it draws through a real
// terminal emulator (libvterm), for end-to-end tests and benchmarks:
//
//     mlogtest::PtyScreen app({.argv = {bin + "/consoledemo"}});
//     ASSERT_TRUE(app.waitForText(8, "Type:", 5s));
//     app.send("abc");                       // typed keys, as the terminal sends them
//     ASSERT_TRUE(app.waitUntil([&] { return app.cell(8, 25).codepoint == U'c'; }, 5s));
//     EXPECT_EQ(app.cell(8, 23).bgIndex(), 7);
//     app.send("\x1B");
//     auto status = app.waitForExit(5s);     // nullopt if it did not end in time
//
// The program gets a terminal of 80x25 (or as asked) with TERM=xterm-256color
// and COLORTERM=truecolor in the fixed environment of child_environment.h
// (the C.UTF-8 locale); the emulator answers its queries (unless told not
// to). Every wait has a timeout and returns false/nullopt when it runs out,
// so a test never hangs, and no file the program writes grows past the
// file-size limit.
// The screen only changes while the harness pumps: inside the waits and
// pump(). The program leads the terminal's session; the destructor ends
// every process in it, and the program dies with the test process
// (child_process.h).
//
// Not thread-safe; one PtyScreen per program.
#include <sys/types.h>
#include <termios.h>

#include <chrono>
#include <cstdint>
#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "child_environment.h"
#include "program_limits.h"
#include "vt_screen.h"

namespace mlogtest {

// A program of this build, by name: the folder all programs are built into.
std::string builtProgram(std::string_view name);

struct PtyOptions {
  std::vector<std::string> argv;                            // argv[0] is looked up in PATH
  Environment env{};                                        // changes to the fixed environment
  std::string workingDir{};                                 // empty: ours
  int rows = 25;
  int cols = 80;
  std::uint64_t fileSizeLimit = defaultFileSizeLimit;
  bool utf8 = true;  // false: the emulator is a terminal of ISO 8859-1
  // false: the emulator's answers are dropped, and the test answers the
  // program's queries itself (send), or leaves them unanswered.
  bool emulatorAnswers = true;
};

class PtyScreen {
 public:
  using Clock = std::chrono::steady_clock;
  using Duration = std::chrono::milliseconds;

  // Starts the program. Throws std::runtime_error if the pty or fork fails;
  // a program that cannot be run exits with status 127.
  explicit PtyScreen(PtyOptions options);
  ~PtyScreen();
  PtyScreen(const PtyScreen&) = delete;
  PtyScreen& operator=(const PtyScreen&) = delete;

  // Types: the bytes go to the program as keyboard input.
  void send(std::string_view bytes);

  // Takes in whatever the program writes within `timeout` (returns at the
  // first output, after reading all that is there). True if anything came.
  bool pump(Duration timeout = Duration(0));
  // Pumps until the predicate holds (checked after every chunk of output)
  // or the timeout runs out; returns whether it held.
  bool waitUntil(const std::function<bool()>& predicate, Duration timeout);
  // Row `row` contains `text` (UTF-8).
  bool waitForText(int row, std::string_view text, Duration timeout);
  // Pumps until the program has written nothing for `quiet`, at most `timeout`.
  bool waitForQuiet(Duration quiet, Duration timeout);

  const VtScreen& screen() const { return screen_; }
  ScreenCell cell(int row, int col) const { return screen_.cell(row, col); }
  std::string rowText(int row) const { return screen_.rowText(row); }
  std::string rowCp437(int row) const { return screen_.rowCp437(row); }
  CursorInfo cursor() const { return screen_.cursor(); }
  bool altScreen() const { return screen_.altScreen(); }

  // Changes the terminal's size; the program gets SIGWINCH.
  void resize(int rows, int cols);
  void signal(int signalNumber);
  // Closes the terminal's other end, as a terminal window that is closed
  // does: the kernel hangs the terminal up and sends the program SIGHUP.
  void hangUp();

  pid_t pid() const { return pid_; }
  bool running();
  // The wait status (see waitpid(2)) once the program ended, pumping its
  // output meanwhile; nullopt if it still runs after `timeout`.
  std::optional<int> waitForExit(Duration timeout);
  // Its exit code if it ended normally within the timeout, else -1 (-128 - n for signal n).
  int exitCode(Duration timeout);

  // Everything the program has written to the terminal so far, in bytes.
  std::size_t bytesWritten() const { return transcript_.size(); }
  // Those bytes themselves, for a test that looks at the sequences.
  const std::string& transcript() const { return transcript_; }
  // The terminal's modes now, and as they were before the program started.
  termios modes() const;
  const termios& initialModes() const { return initialModes_; }

 private:
  void reap(bool block);

  VtScreen screen_;
  int master_ = -1, slave_ = -1;
  pid_t pid_ = -1;
  std::optional<int> status_;
  std::string transcript_;
  termios initialModes_{};
  bool emulatorAnswers_ = true;
};

}  // namespace mlogtest
