// mlogcmd's text in the locale's character set: code page 437 from an ECHO
// line as UTF-8, as ISO-8859-1 or as ASCII's closest characters, and on a
// terminal with its line-drawing set, always switched back; outside UTF-8
// never a byte 0x80-0x9F.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "file_helpers.h"
#include "pty_screen.h"
#include "run_program.h"
#include "temp_folder.h"
#include "test_locales.h"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// é, ╔ and ½: a letter, a box glyph, a sign ASCII lacks.
const std::string echoed = "echo \x82\xC9\xAB";

TEST(MlogcmdOutput, InTheLocalesCharacterSet) {
  const auto& locales = mlogtest::TestLocales::get();
  ASSERT_TRUE(locales.hasLatin1()) << "localedef could not build en_US.ISO-8859-1 (package locales)";
  struct Case {
    const char* locale;
    std::string shown;
  };
  const mlogtest::TempFolder folder("mlogcmd_output");
  for (const Case& c : {Case{"C.UTF-8", "\xC3\xA9\xE2\x95\x94\xC2\xBD\r\n"}, Case{"C", "e+?\r\n"},
                        Case{"POSIX", "e+?\r\n"}, Case{"en_US.ISO-8859-1", "\xE9+\xBD\r\n"}}) {
    SCOPED_TRACE(c.locale);
    auto run = mlogtest::runProgram(mlogtest::builtProgram("mlogcmd"), {"/C", echoed},
                                    {.folder = folder.path(),
                                     .env = {{"LC_ALL", c.locale}, {"LOCPATH", locales.path().string()}}});
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.out, c.shown);
  }
}

// The command line as a shell gives it, in the locale's character set: a
// host file café.dat (DOS's CAFé.DAT) found by the name typed in UTF-8 or
// ISO-8859-1; under the C locale the bytes stay as they are, code page 437.
TEST(MlogcmdOutput, TheCommandLineIsTakenInTheLocalesCharacterSet) {
  const auto& locales = mlogtest::TestLocales::get();
  ASSERT_TRUE(locales.hasLatin1()) << "localedef could not build en_US.ISO-8859-1 (package locales)";
  const mlogtest::TempFolder folder("mlogcmd_command_line");
  mlogtest::put(folder.path() / "caf\xC3\xA9.dat", "coffee");
  struct Case { const char* locale; std::string name; bool found; };
  for (const Case& c : {Case{"C.UTF-8", "caf\xC3\xA9.dat", true}, Case{"C.UTF-8", "CAF\xC3\x89.DAT", false},
                        Case{"C.UTF-8", "caf\x82.dat", true}, Case{"en_US.ISO-8859-1", "caf\xE9.dat", true},
                        Case{"C", "caf\x82.dat", true}, Case{"C", "caf\xC3\xA9.dat", false}}) {
    SCOPED_TRACE(std::string(c.locale) + ": " + c.name);
    auto run = mlogtest::runProgram(mlogtest::builtProgram("mlogcmd"), {"/C", "copy", c.name, "nul"},
                                    {.folder = folder.path(),
                                     .env = {{"LC_ALL", c.locale}, {"LOCPATH", locales.path().string()}}});
    ASSERT_FALSE(run.timedOut);
    EXPECT_EQ(run.out.find("1 file(s) copied") != std::string::npos, c.found) << run.out;
    EXPECT_EQ(run.out.find("File not found") != std::string::npos, !c.found) << run.out;
  }
}

TEST(MlogcmdOutput, OnATerminalBoxesGoThroughItsLineDrawingSet) {
  mlogtest::PtyScreen app({.argv = {mlogtest::builtProgram("mlogcmd"), "/C", echoed},
                          .env = {{"LC_ALL", "C"}, {"TERM", "xterm"}},
                          .utf8 = false});
  EXPECT_EQ(app.exitCode(5s), 0);
  EXPECT_NE(app.transcript().find("e\x1B(0l\x1B(B?"), std::string::npos) << app.transcript();
  EXPECT_EQ(app.rowText(1).substr(0, 5), "e\u250C?");
}

// Under GNU screen's terminfo (SO and SI switch the character set, after
// enacs has designated it) in the C locale: every switch to the line-drawing
// set is switched back, a name's Ctrl-N never switches it, and a signal that
// ends mlogcmd switches back once more on the way out (had it come inside a
// run of box glyphs, the terminal would be left in line drawing); mlogarch,
// ended by a signal at its menu, leaves the set as well.
TEST(MlogcmdOutput, EveryCharacterSetSwitchIsSwitchedBack) {
  struct Case {
    const char* what;
    std::vector<std::string> argv;
    std::function<void(mlogtest::PtyScreen&)> end;
    int shiftOuts;  // SO bytes written; -1: some
    std::string shown;
    std::string last;  // what the bytes end with, where it matters
  };
  const auto exits = [](mlogtest::PtyScreen& app) { ASSERT_TRUE(app.waitForExit(5s)); };
  const std::string mlogcmd = mlogtest::builtProgram("mlogcmd");
  const Case cases[] = {
      {"box glyphs in ECHO's text", {mlogcmd, "/C", "echo \xC9\xCD\xBB"}, exits, 1, "\u250C\u2500\u2510", ""},
      {"Ctrl-N in a typed name", {mlogcmd, "/C", "copy A\x0e" "B.DAT nul"}, exits, 0, "File not found - A", ""},
      {"box glyphs, then a signal at PAUSE", {mlogcmd, "/C", "boxes"},
       [](mlogtest::PtyScreen& app) {
         ASSERT_TRUE(app.waitUntil([&] { return app.rowText(2).find("Press any key") != std::string::npos; }, 5s));
         app.signal(SIGTERM);
         ASSERT_TRUE(app.waitForExit(5s));
       },
       1, "\u250C\u2500\u2510", "continue . . .\x0f"},
      // mlogarch's menu window is drawn in the line-drawing set; its way
      // out on a signal leaves it (the terminal owner's leave sequence).
      {"mlogarch's menu, then a signal", {mlogtest::builtProgram("mlogarch")},
       [](mlogtest::PtyScreen& app) {
         ASSERT_TRUE(app.waitUntil([&] { return app.rowText(5).find("Backup or Restore") != std::string::npos; }, 5s));
         app.signal(SIGTERM);
         ASSERT_TRUE(app.waitForExit(5s));
       },
       -1, "", ""},
  };
  const mlogtest::TempFolder dir("mlogcmd_charset");
  mlogtest::put(dir / "BOXES.BAT", "@echo off\r\necho \xC9\xCD\xBB\r\npause\r\n");
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    mlogtest::PtyScreen app({.argv = c.argv,
                            .env = {{"LC_ALL", "C"}, {"TERM", "screen"}},
                            .workingDir = dir.string(),
                            .utf8 = false});
    c.end(app);
    const std::string& bytes = app.transcript();
    const auto shiftOuts = std::count(bytes.begin(), bytes.end(), '\x0e');
    if (c.shiftOuts >= 0)
      EXPECT_EQ(shiftOuts, c.shiftOuts) << bytes;
    else
      EXPECT_GT(shiftOuts, 0) << bytes;
    std::size_t lastSwitch = bytes.find_last_of("\x0e\x0f");
    if (shiftOuts > 0) {
      EXPECT_LT(bytes.find("\x1b)0"), bytes.find('\x0e')) << "G1 designated before SO";
      ASSERT_NE(lastSwitch, std::string::npos);
      EXPECT_EQ(bytes[lastSwitch], '\x0f') << "the last switch is back to the own set";
    }
    EXPECT_NE(app.rowText(1).find(c.shown), std::string::npos) << app.rowText(1);
    EXPECT_TRUE(bytes.ends_with(c.last)) << bytes;
  }
}

// CLS with the terminal's own clear (terminfo clear); into a pipe nothing,
// nor on a terminal terminfo does not know.
TEST(MlogcmdOutput, ClsClearsATerminalAndWritesNothingElsewhere) {
  struct Case {
    const char* term;
    std::string clear;
  };
  for (const Case& c : {Case{"xterm-256color", "\x1B[H\x1B[2J"}, Case{"vt52", "\x1BH\x1BJ"},
                        Case{"no-such-terminal", ""}}) {
    SCOPED_TRACE(c.term);
    mlogtest::PtyScreen app({.argv = {mlogtest::builtProgram("mlogcmd"), "/C", "cls"}, .env = {{"TERM", c.term}}});
    EXPECT_EQ(app.exitCode(5s), 0);
    EXPECT_EQ(app.transcript(), c.clear);
  }
  auto piped = mlogtest::runProgram(mlogtest::builtProgram("mlogcmd"), {"/C", "cls"},
                                    {.folder = fs::temp_directory_path(), .env = {{"TERM", "xterm-256color"}}});
  ASSERT_FALSE(piped.timedOut);
  EXPECT_EQ(piped.exitCode, 0);
  EXPECT_EQ(piped.out, "") << "nothing into a pipe";
}

}  // namespace
