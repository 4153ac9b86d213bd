// The console on a real terminal, end to end: the demo program in a
// pseudo-terminal, its screen read back through a terminal emulator.
#include <sys/resource.h>

#include <gtest/gtest.h>

#include <csignal>

#include "pty_screen.h"
#include "sanitizer_build.h"
#include "terminal_modes.h"

namespace terminal {
namespace {

using namespace std::chrono_literals;
using mlogtest::PtyScreen;

// Starts the demo program in a pseudo-terminal of its own for each run, sends it keys, signals or
// a new size, and checks the emulated screen, the transcript and the way it ended. The fixture
// TerminalSession owns the program; a test calls started() before it sends anything, so that the
// first frame is not mistaken for an answer. Output arrives in pieces, so most checks wait for a
// state, up to this limit. The signal tests derive their own objects from the fixture to get a
// fresh program for each signal.
constexpr auto patience = 10s;  // only a hung program takes this long

struct TerminalSession : ::testing::Test {
  // Child processes inherit the limit, so it has to be set before the program starts. googletest
  // calls this for the fixture's own suite; the signal tests belong to another one and call it
  // themselves.
  static void SetUpTestSuite() {
    rlimit noCore{0, 0};  // the signal tests must not leave core files
    setrlimit(RLIMIT_CORE, &noCore);
  }

  explicit TerminalSession(int rows = 25, int cols = 80)
      : app({.argv = {mlogtest::builtProgram("consoledemo")}, .rows = rows, .cols = cols}) {}

  // The whole first frame is in (the terminal may pass it on in pieces).
  void started() {
    ASSERT_TRUE(app.waitForText(8, "Type:", patience)) << app.rowText(8);
    // Row 8 can be there before the rows below it, so the text alone does not prove that the frame
    // is complete.
    ASSERT_TRUE(app.waitForQuiet(std::chrono::milliseconds(50), patience));
  }

  PtyScreen app;
};

TEST_F(TerminalSession, DrawsTheFramedBoxInItsGlyphsAndColours) {
  started();
  // The status line and the cursor can come in a later write than the box.
  ASSERT_TRUE(app.waitUntil(
      [&] { return app.cell(25, 1).codepoint == U'K' && app.cursor().shape == mlogtest::CursorShape::underline; },
      patience));
  EXPECT_TRUE(app.altScreen());
  struct Expect { int row, col; char32_t glyph; int fg, bg; bool blink = false; };
  // The box spans rows 5 to 11 and columns 15 to 66, yellow on blue. The input field is black on
  // grey from column 23 to 62, and the cursor waits in its first cell.
  for (Expect e : {Expect{5, 15, U'\u2554', 14, 1}, Expect{5, 16, U'\u2550', 14, 1}, Expect{5, 66, U'\u2557', 14, 1},
                   Expect{6, 15, U'\u2551', 14, 1}, Expect{11, 15, U'\u255A', 14, 1}, Expect{11, 66, U'\u255D', 14, 1},
                   Expect{8, 17, U'T', 14, 1}, Expect{8, 23, U' ', 0, 7}, Expect{8, 62, U' ', 0, 7},
                   Expect{10, 17, U'E', 15, 1, true}, Expect{1, 1, U' ', 7, 1}, Expect{25, 1, U'K', 0, 3}}) {
    mlogtest::ScreenCell cell = app.cell(e.row, e.col);
    EXPECT_EQ(cell.codepoint, e.glyph) << e.row << "," << e.col;
    EXPECT_EQ(cell.fgIndex(), e.fg) << e.row << "," << e.col;
    EXPECT_EQ(cell.bgIndex(), e.bg) << e.row << "," << e.col;
    EXPECT_EQ(cell.blink, e.blink) << e.row << "," << e.col;
  }
  mlogtest::CursorInfo cursor = app.cursor();
  EXPECT_TRUE(cursor.visible);
  EXPECT_EQ(cursor.shape, mlogtest::CursorShape::underline);
  EXPECT_EQ(cursor.row, 8);
  EXPECT_EQ(cursor.col, 23);
}

TEST_F(TerminalSession, EchoesTypedKeysAndReportsTheOthers) {
  started();
  // What the row shows from the field's start (row 8) or the status line's (row 25).
  struct Step { const char* what; std::string keys; int row; std::string text; int cursorCol; };
  // Each step builds on the one before. The field starts at column 23, so three letters put the
  // cursor at 26, and é, two bytes but one cell, at 27. The trailing blanks matter: two after abc
  // prove that Backspace erased é, and one after a key number rules out a longer number.
  for (const Step& s : std::vector<Step>{
           {"plain text", "abc", 8, "abc ", 26},
           {"UTF-8 typed, shown in CP437", "\xC3\xA9", 8, "abc\xC3\xA9 ", 27},
           {"Backspace", "\x7F", 8, "abc  ", 26},
           {"an arrow", "\x1B[A", 25, "Key: 0 72 ", 26},
           {"F12", "\x1B[24~", 25, "Key: 0 134 ", 26},
           {"Ctrl-C is a key", "\x03", 25, "Key: 3 ", 26},
           {"Alt-X", "\x1Bx", 25, "Key: 0 45 ", 26},
       }) {
    app.send(s.keys);
    auto shown = [&] {
      std::string row = app.rowText(s.row);
      // The row is UTF-8, where a frame character takes three bytes for one column, so the field
      // is found by its label and not by its column.
      std::size_t from = s.row == 8 ? row.find("Type: ") + 6 : 0;
      return row.compare(from, s.text.size(), s.text) == 0 && app.cursor().col == s.cursorCol;
    };
    EXPECT_TRUE(app.waitUntil(shown, patience)) << s.what << ": " << app.rowText(s.row);
  }
  EXPECT_TRUE(app.running()) << "Ctrl-C must not end it";
}

TEST_F(TerminalSession, AChildProgramGetsAnOrdinaryTerminalAndTheScreenComesBack) {
  started();
  app.send("ab");
  ASSERT_TRUE(app.waitForText(8, "ab", patience));
  const std::size_t before = app.transcript().size();
  app.send("\x1B[15~");  // F5 runs stty, which prints the modes that differ from cooked ones
  // Wait for the child's own output first: the old screen still shows ab and the corner, so the
  // next wait could succeed before the child had even run.
  ASSERT_TRUE(app.waitUntil([&] { return app.transcript().find("speed", before) != std::string::npos; }, patience));
  ASSERT_TRUE(app.waitUntil([&] { return app.rowText(8).find("ab") != std::string::npos &&
                                         app.cell(11, 66).codepoint == U'\u255D'; }, patience))
      << "redrawn after the child";
  const std::string child = app.transcript().substr(before);
  // The blank after -echo keeps longer names such as -echoprt from matching.
  for (const char* rawMode : {"-icanon", "-echo ", "-isig", "-opost"})
    EXPECT_EQ(child.find(rawMode), std::string::npos) << rawMode << " in:\n" << child;
  app.send("c");
  EXPECT_TRUE(app.waitForText(8, "abc", patience)) << "raw mode again";
}

TEST_F(TerminalSession, EscEndsItAndTheTerminalIsAsBefore) {
  started();
  // The same byte begins the arrow keys and Alt-X above; only with nothing after it is it the Esc
  // key.
  app.send("\x1B");
  EXPECT_EQ(app.exitCode(patience), 0);
  mlogtest::expectTerminalRestored(app);
}

TEST(TerminalSessionSignals, EveryWayOutRestoresTheTerminal) {
  TerminalSession::SetUpTestSuite();
  for (int sig : {SIGTERM, SIGHUP, SIGINT, SIGQUIT, SIGPIPE, SIGABRT, SIGSEGV, SIGBUS, SIGFPE, SIGILL}) {
    SCOPED_TRACE(strsignal(sig));
    // TestBody is pure virtual in googletest, so an empty one is needed to create the object by
    // hand.
    struct Run : TerminalSession { void TestBody() override {} } run;
    run.started();
    run.app.signal(sig);
    auto status = run.app.waitForExit(patience);
    ASSERT_TRUE(status);
    // The program must die of the same signal after restoring the terminal, so that its parent
    // sees the true cause; a plain exit would fail here.
    EXPECT_TRUE(mlogtest::endedBySignal(sig, *status));
    mlogtest::expectTerminalRestored(run.app);
  }
}

TEST(TerminalSessionSignals, AStackOverflowRestoresTheTerminal) {
  TerminalSession::SetUpTestSuite();
  struct Run : TerminalSession { void TestBody() override {} } run;
  run.started();
  // This SIGSEGV comes with the stack used up, so a handler can run only on an alternate stack;
  // the one sent in the test above finds the normal stack intact.
  run.app.send("\x1B[19~");  // F8
  auto status = run.app.waitForExit(patience);
  ASSERT_TRUE(status);
  EXPECT_TRUE(mlogtest::endedBySignal(SIGSEGV, *status));
  mlogtest::expectTerminalRestored(run.app);
}

TEST(TerminalSessionRedirected, RunsOnItsTerminalWhenOutputGoesToAFile) {
  // The path after the command string becomes $0, and exec replaces the shell, so the exit code is
  // the program's own. Its standard output is discarded, so what appears on the screen got there
  // another way.
  PtyScreen app({.argv = {"sh", "-c", "exec \"$0\" >/dev/null", mlogtest::builtProgram("consoledemo")}});
  ASSERT_TRUE(app.waitForText(8, "Type:", patience)) << app.rowText(8);
  app.send("ok");
  EXPECT_TRUE(app.waitForText(8, "ok", patience));
  app.send("\x1B");
  EXPECT_EQ(app.exitCode(patience), 0);
  EXPECT_FALSE(app.altScreen());
}

struct TerminalSessionSmall : TerminalSession {
  TerminalSessionSmall() : TerminalSession(12, 40) {}
};

TEST_F(TerminalSessionSmall, RunsClippedAndRedrawsAfterAResize) {
  started();
  app.send("xyz");
  ASSERT_TRUE(app.waitForText(8, "xyz", patience));
  app.resize(25, 80);
  // Column 66 lies outside the 40 columns at the start, so this corner can show only after a
  // redraw at the new size.
  ASSERT_TRUE(app.waitUntil([&] { return app.cell(11, 66).codepoint == U'\u255D'; }, patience))
      << "the whole box after growing: " << app.rowText(11);
  EXPECT_NE(app.rowText(8).find("xyz"), std::string::npos);
  // Row 8 is now off the screen, so the typed w cannot be looked for; the program just has to take
  // the keys and end normally.
  app.resize(5, 20);
  app.send("w");
  app.send("\x1B");
  EXPECT_EQ(app.exitCode(patience), 0);
}

}  // namespace
}  // namespace terminal
