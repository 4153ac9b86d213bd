// mlogcmd's text in the locale's character set: code page 437 from an ECHO
// line as UTF-8, as ISO-8859-1 or as ASCII's closest characters, and on a
// terminal with its line-drawing set; outside UTF-8 never a byte 0x80-0x9F.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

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

TEST(MlogcmdOutput, OnATerminalBoxesGoThroughItsLineDrawingSet) {
  mlogtest::PtyScreen app({.argv = {mlogtest::builtProgram("mlogcmd"), "/C", echoed},
                          .env = {{"LC_ALL", "C"}, {"TERM", "xterm"}},
                          .utf8 = false});
  EXPECT_EQ(app.exitCode(5s), 0);
  EXPECT_NE(app.transcript().find("e\x1B(0l\x1B(B?"), std::string::npos) << app.transcript();
  EXPECT_EQ(app.rowText(1).substr(0, 5), "e\u250C?");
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
