// The real mlogarch in terminals as they are, through a pseudo-terminal read
// back by libvterm: terminal types and locales (UTF-8, C, ISO-8859-1 with
// the emulator in 8-bit mode, where a C1 byte would wreck the screen),
// terminals it cannot use, pasted text, a lone Esc against an arrow split by
// a slow link, kitty's lock keys, and the command interpreter's screen,
// which stays when the program ends.
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <thread>

#include "fake_interpreter.h"
#include "file_helpers.h"
#include "mlogarch_workspace.h"
#include "pty_screen.h"
#include "test_locales.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using mlogtest::PtyOptions;
using mlogtest::put;
using mlogtest::slurp;

// Strings and not characters, so that they can be joined to typed text, as in "R" + enter.
const std::string esc = "\x1B", enter = "\r";

const mlogtest::TestLocales& locales() { return mlogtest::TestLocales::get(); }

struct MlogarchTerminals : mlogtest::MlogarchWorkspace {
  MlogarchTerminals() : MlogarchWorkspace("mlogarch_terminals") {}

  void SetUp() override {
    MlogarchWorkspace::SetUp();
    // The name that the interpreter test types at the restore prompt.
    put(data / "LOG.DAT", "log records");
  }

  // mlogarch (or `argv`, which runs it) with `env` added: the test's
  // locales and the default Esc delay unless `env` says otherwise.
  void start(mlogtest::Environment env = {}, bool utf8 = true,
             std::vector<std::string> argv = {}) {
    addUnlessGiven(env, "LOCPATH", locales().path().string());
    addUnlessGiven(env, "ESCDELAY", "");  // the default, whatever the test's environment says
    MlogarchWorkspace::start(PtyOptions{.argv = std::move(argv), .env = std::move(env), .utf8 = utf8});
  }
  int bells() const { return app->screen().bells(); }
};

// One terminal set-up and what must be seen in it. The two colour flags are separate because a
// terminal can have the indexed colours without the 24-bit ones, as GNU screen has here even with
// COLORTERM at truecolor.
struct Kind {
  const char* what;
  const char* term;
  const char* colorTerm;  // "" for unset
  const char* locale;
  bool emulatorUtf8;
  char32_t corner;     // the menu window's top left corner as the emulator shows it
  bool directColour;   // 24-bit colour sequences
  bool ansiColours;    // any colour at all
  bool asciiOnly;      // no byte of 0x80 or more
};

TEST_F(MlogarchTerminals, EachTerminalTypeAndLocaleDrawsTheMenuWhole) {
  for (const Kind& k : {
           Kind{"xterm, UTF-8", "xterm-256color", "truecolor", "C.UTF-8", true, U'\u2554', true, true, false},
           Kind{"xterm, C locale", "xterm-256color", "truecolor", "C", false, U'\u250C', true, true, true},
           Kind{"xterm, ISO-8859-1", "xterm-256color", "", "en_US.ISO-8859-1", false, U'\u250C', false, true, false},
           Kind{"GNU screen under a truecolor desktop", "screen", "truecolor", "C.UTF-8", true, U'\u2554', false, true,
                false},
           Kind{"GNU screen, C locale (SO/SI line drawing)", "screen", "truecolor", "C", false, U'\u250C', false, true,
                true},
           Kind{"vt100, no colours", "vt100", "", "C", false, U'\u250C', false, false, true},
       }) {
    SCOPED_TRACE(k.what);
    // A missing locale counts as a failure and not as a skip, but the remaining kinds still run.
    if (std::string(k.locale) == "en_US.ISO-8859-1" && !locales().hasLatin1()) {
      ADD_FAILURE() << "localedef could not build en_US.ISO-8859-1 (package locales)";
      continue;
    }
    start({{"TERM", k.term}, {"COLORTERM", k.colorTerm}, {"LC_ALL", k.locale}}, k.emulatorUtf8);
    ASSERT_TRUE(atMenu()) << app->rowText(5);
    // The menu text can be there before the rest of the drawing is; the cells and the transcript
    // below need the finished screen.
    ASSERT_TRUE(app->waitForQuiet(100ms, patience));
    EXPECT_EQ(app->cell(3, 18).codepoint, k.corner);
    EXPECT_TRUE(shows(6, 23, "Enter B or R ==> ")) << "no row shifted: " << app->rowText(6);
    EXPECT_TRUE(shows(22, 11, " to EXIT "));
    // Looks at the raw bytes, since a byte that the emulator ignored would not show in the cells.
    const std::string& bytes = app->transcript();
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      const auto byte = static_cast<unsigned char>(bytes[i]);
      // With a UTF-8 emulator such bytes are ordinary: the corner U+2554 is E2 95 94, whose last
      // two bytes fall in this range.
      if (!k.emulatorUtf8) {
        ASSERT_FALSE(byte >= 0x80 && byte <= 0x9F) << "a C1 control at byte " << i;
      }
      if (k.asciiOnly) {
        ASSERT_LT(byte, 0x80) << "at byte " << i;
      }
    }
    // This piece is common to 38;2; and 48;2;, so one search finds both foreground and background
    // colours.
    EXPECT_EQ(bytes.find("8;2;") != std::string::npos, k.directColour);
    if (k.ansiColours) {
      EXPECT_EQ(app->cell(5, 23).bgIndex(), 3) << "the window, 0 on 11";
      EXPECT_EQ(app->cell(4, 61).bgIndex(), 0) << "its shadow";
      EXPECT_EQ(app->cell(22, 6).bgIndex(), 2) << "the legend";
    } else {
      EXPECT_EQ(bytes.find("[0;"), std::string::npos) << "no colour sequence";
    }
    app->send(esc);
    EXPECT_EQ(app->exitCode(patience), 0);
  }
}

TEST_F(MlogarchTerminals, ATerminalThatCannotPlaceTheCursorGetsOneLineAndExit1) {
  struct Case {
    const char* term;
    const char* reason;
  };
  for (const Case& c : {Case{"dumb", "\"dumb\" cannot place the cursor"},
                        Case{"no-such-terminal", "not in the terminfo database"}, Case{"", "TERM is not set"}}) {
    SCOPED_TRACE(c.term);
    start({{"TERM", c.term}});
    EXPECT_EQ(app->exitCode(patience), 1);
    const std::string& said = app->transcript();
    EXPECT_NE(said.find(c.reason), std::string::npos) << said;
    EXPECT_EQ(said.find('\x1B'), std::string::npos) << "the screen untouched: " << said;
    // The first newline must also be the last byte, which rules out a second line and a missing
    // line end alike.
    EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line";
    EXPECT_FALSE(fs::exists(dir / "mlogback.bat")) << "nothing ran";
  }
}

// Keypad transmit mode for the session with the keypad itself numeric, so
// that keypad 8 is a digit and keypad Up is Up on every terminal, and the
// Delete key as each terminal sends it then (st with a numeric keypad sends
// "CSI P"); the DOS underline
// cursor (urxvt's entry lacks Ss, its family honours it) in the text colour
// of its cell where the terminal takes one, the terminal's own again at the
// end; a missing entry of a known family runs on the built-in description,
// said after the session.
TEST_F(MlogarchTerminals, KeypadModeCursorForTheSessionAndEachTerminalsDelete) {
  struct Case {
    const char* what;
    const char* term;
    std::string keypadOn, keypadOff, left, del;
    bool cursorColour;
    bool builtIn;
  };
  for (const Case& c : {
           Case{"st", "st-256color", "\x1B[?1h\x1B=", "\x1B[?1l\x1B>", "\x1BOD", "\x1B[P", false, false},
           Case{"st without its entry, Delete outside the mode", "st-mlogtest", "\x1B[?1h\x1B=", "\x1B[?1l\x1B>",
                "\x1B[D", "\x1B[P", false, true},
           Case{"urxvt", "rxvt-unicode-256color", "\x1B=", "\x1B>", "\x1B[D", "\x1B[3~", true, false},
           Case{"xterm", "xterm-256color", "\x1B[?1h\x1B=", "\x1B[?1l\x1B>", "\x1BOD", "\x1B[3~", true, false},
       }) {
    SCOPED_TRACE(c.what);
    start({{"TERM", c.term}});
    ASSERT_TRUE(atMenu());
    const std::string& said = app->transcript();
    EXPECT_NE(said.find(c.keypadOn + "\x1B>"), std::string::npos)
        << "keypad transmit mode on, the keypad itself numeric (DECKPNM)";
    app->send("B" + enter);
    ASSERT_TRUE(atFileName());
    app->send("ABC" + c.left + c.left + c.del);
    EXPECT_TRUE(shows(8, 23, "AC ")) << app->rowText(8);
    EXPECT_TRUE(atFileName());
    EXPECT_EQ(app->screen().cursor().shape, mlogtest::CursorShape::underline);
    EXPECT_EQ(said.find("\x1B]12;#") != std::string::npos, c.cursorColour) << "OSC 12";
    app->send(esc + esc);
    EXPECT_EQ(app->exitCode(patience), 0);
    if (c.cursorColour) {
      EXPECT_GT(said.rfind("\x1B]112\x07"), said.rfind("\x1B]12;#")) << "its own colour again";
    }
    const std::size_t off = said.rfind(c.keypadOff);
    ASSERT_NE(off, std::string::npos) << "keypad transmit mode off at the end";
    EXPECT_GT(off, said.rfind(c.keypadOn));
    const std::size_t note = said.find("mlogarch: TERM=" + std::string(c.term) + " has no terminfo entry here");
    EXPECT_EQ(note != std::string::npos, c.builtIn) << said.substr(off);
    if (c.builtIn) {
      EXPECT_GT(note, off) << "after the session";
      EXPECT_EQ(said.find('\n', note), said.size() - 1) << "one line, the last";
    }
  }
}

// The field holds code page 437; the interpreter's command line is in the
// locale's character set again, as a shell's would be.
TEST_F(MlogarchTerminals, TextTypedInLatin1GoesToTheInterpreterInLatin1) {
  if (!locales().hasLatin1()) GTEST_FAIL() << "localedef could not build en_US.ISO-8859-1 (package locales)";
  const mlogtest::FakeInterpreter interpreter(dir);
  start({{"LC_ALL", "en_US.ISO-8859-1"}}, false);
  ASSERT_TRUE(atMenu());
  app->send("R" + enter);
  ASSERT_TRUE(atFileName());
  const std::size_t before = app->transcript().size();
  app->send("\xE9.DAT");  // é in ISO-8859-1
  ASSERT_TRUE(app->waitUntil([&] { return app->transcript().find(".DAT", before) != std::string::npos; }, patience));
  EXPECT_NE(app->transcript().find('\xE9', before), std::string::npos) << "echoed as é in ISO-8859-1";
  app->send(enter);
  ASSERT_TRUE(atRestoreDrive());
  app->send("A" + enter);
  EXPECT_EQ(app->exitCode(patience), 0);
  EXPECT_EQ(interpreter.calls(), "[/C][mlogrest.bat A \xE9.DAT]\n") << "é as ISO-8859-1 has it, 233";
}

// A name with a code page letter, typed in the locale's character set,
// backed up by the real mlogcmd: sharp s is E1h in code page 437, which
// ISO-8859-1 reads as a acute, so the command line must come in the
// locale's set, not in code page 437.
TEST_F(MlogarchTerminals, ANameTypedWithAnAccentedLetterIsBackedUpInAnyLocale) {
  struct Case { const char* locale; bool utf8; std::string typed; };
  for (const Case& c : {Case{"C.UTF-8", true, "stra\xC3\x9F" "e.dat"}, Case{"en_US.ISO-8859-1", false, "stra\xDF" "e.dat"}}) {
    SCOPED_TRACE(c.locale);
    if (!c.utf8 && !locales().hasLatin1()) {
      ADD_FAILURE() << "localedef could not build en_US.ISO-8859-1 (package locales)";
      continue;
    }
    fs::remove_all(driveA / "mntdata");
    put(data / "stra\xC3\x9F" "e.dat", "street log");
    start({{"LC_ALL", c.locale}}, c.utf8);
    ASSERT_NO_FATAL_FAILURE(reachDrivePrompt("B", c.typed));
    app->send("A" + enter);
    ASSERT_NO_FATAL_FAILURE(finishScript("Backup Complete ......"));
    EXPECT_EQ(slurp(driveA / "mntdata" / "stra\xC3\x9F" "e.dat"), "street log");
  }
}

TEST_F(MlogarchTerminals, PastedGlyphsOfControlCodesAreRefusedWithTheBeep) {
  start();
  ASSERT_TRUE(atMenu());
  app->send("B" + enter);
  ASSERT_TRUE(atFileName());
  ASSERT_TRUE(app->waitForQuiet(50ms, patience));
  const int bellsBefore = bells();
  // ♪ (code 13, Enter), ← (27, Esc), ◘ (8, Backspace), € (none at all)
  app->send("ab\xE2\x99\xAA\xE2\x86\x90\xE2\x97\x98\xE2\x82\xAC" "c");
  // The c was sent last, so seeing it means the four glyphs before it have been dealt with; abc
  // without gaps shows that they left nothing in the field and that none acted as Backspace.
  ASSERT_TRUE(shows(8, 23, "abc")) << app->rowText(8);
  // One beep for each of the four glyphs. The count is awaited because the bells may arrive after
  // the text.
  EXPECT_TRUE(app->waitUntil([&] { return bells() == bellsBefore + 4; }, patience)) << bells() - bellsBefore;
  EXPECT_TRUE(atFileName()) << "neither Enter nor Esc ended the edit";
  app->send(enter);
  EXPECT_TRUE(atBackupDrive()) << "Enter still does";
  app->send(esc + esc);
  ASSERT_TRUE(atFileName());
  app->send(esc);
  ASSERT_TRUE(atMenu());
  app->send(esc);
  EXPECT_EQ(app->exitCode(patience), 0);
}

TEST_F(MlogarchTerminals, AnArrowSplitBySixtyMillisecondsIsLeftWithTheDefaultDelay) {
  start();
  ASSERT_TRUE(atMenu());
  app->send("B" + enter);
  ASSERT_TRUE(atFileName());
  app->send("AB");
  ASSERT_TRUE(shows(8, 23, "AB"));
  app->send(esc);
  // Longer than the 20 ms of the next test and shorter than the default delay, so the same pause
  // gives opposite results in the two tests.
  std::this_thread::sleep_for(60ms);
  app->send("[D");  // the rest of Left, late
  app->send("C");
  // Left moves the cursor from behind B onto it, and C then replaces it. The trailing blank
  // matters: an insert would show ACB, and an arrow taken as text would leave its bracket in the
  // field.
  EXPECT_TRUE(shows(8, 23, "AC ")) << "Left, then C over B: " << app->rowText(8);
  EXPECT_TRUE(atFileName()) << "not Esc";
  app->send(esc);
  ASSERT_TRUE(atMenu()) << "a lone Esc still is one";
  app->send(esc);
  EXPECT_EQ(app->exitCode(patience), 0);
}

TEST_F(MlogarchTerminals, AShorterEscDelayTakesTheLateArrowForEsc) {
  start({{"ESCDELAY", "20"}});
  ASSERT_TRUE(atMenu());
  app->send("B" + enter);
  ASSERT_TRUE(atFileName());
  app->send(esc);
  // The 20 ms have run out before the rest of the arrow is sent, so Esc has already left the field
  // and the late bytes reach the menu as plain characters, which must not move it on.
  std::this_thread::sleep_for(60ms);
  app->send("[D");
  EXPECT_TRUE(atMenu()) << "Esc after 20 ms: back to the menu";
  app->send(esc + esc);
  EXPECT_EQ(app->exitCode(patience), 0);
}

TEST_F(MlogarchTerminals, KittysLockKeysShowWithTheirOwnPress) {
  start({{"TERM", "xterm-kitty"}});
  ASSERT_TRUE(atMenu());
  app->send("B" + enter);
  ASSERT_TRUE(atFileName());
  // kitty reports each lock key's press with the lock state from before it.
  app->send("\x1B[57358u");
  // The report had no modifiers, meaning both locks were off before the press, so the program has
  // to flip Caps Lock itself to show this.
  EXPECT_TRUE(shows(20, 64, "[Caps]")) << app->rowText(20);
  app->send("\x1B[57360;65u");
  EXPECT_TRUE(shows(20, 58, "[NumL]")) << app->rowText(20);
  app->send("\x1B[57358;193u");
  // 193 is 1 + 64 + 128, both locks on before the press, so Caps Lock goes off. Six double-line
  // characters, 0xCD in code page 437, cover the six cells of [Caps] with the window's frame
  // again.
  EXPECT_TRUE(shows(20, 64, std::string(6, '\xCD'))) << app->rowText(20);
  EXPECT_TRUE(shows(20, 58, "[NumL]"));
  // This form is a complete sequence, unlike a bare ESC byte, so there is no delay to wait out.
  app->send("\x1B[27u");  // Esc, at once
  ASSERT_TRUE(atMenu());
  app->send("\x1B[27u");
  EXPECT_EQ(app->exitCode(patience), 0);
}

TEST_F(MlogarchTerminals, ItDrawsOverWhatTheTerminalShowsAndNeverClearsIt) {
  // The shell draws first and then execs the program, which inherits the terminal with that text
  // on it. The argument after the script becomes $0, so the path needs no quoting inside the
  // script.
  start({}, true,
        {"/bin/sh", "-c", "printf '\\033[1;1Hshell text\\033[12;1Hmore of it'; exec \"$0\"",
         mlogtest::builtProgram("mlogarch")});
  ASSERT_TRUE(atMenu());
  // A clear that came late would still be caught, since the rows are read only after the output
  // has stopped.
  ASSERT_TRUE(app->waitForQuiet(100ms, patience));
  EXPECT_EQ(app->rowText(1).substr(0, 10), "shell text") << "above the window";
  EXPECT_EQ(app->rowText(12).substr(0, 10), "more of it") << "below it";
  app->send(esc);
  EXPECT_EQ(app->exitCode(patience), 0);
}

// The interpreter's screen is its own: a visible cursor in the terminal's
// shape and cooked modes while it runs, its output and errors on the
// terminal though mlogarch's go elsewhere, and no repaint after it: the
// program ends on the interpreter's last screen.
TEST_F(MlogarchTerminals, TheInterpretersLastWordsStayOnTheScreen) {
  // The modes are written to a temporary name and then renamed, so that the file named modes is
  // complete as soon as it exists. The loop holds the interpreter on the screen until the test
  // creates go, and gives up after 200 rounds of 0.02 s, about 4 seconds, so a failed test leaves
  // no process behind for long.
  put(dir / "interpreter",
      "#!/bin/sh\n"
      "echo 'Bad command or file name'\n"
      "echo 'Not ready reading drive A' >&2\n"
      "stty -a > modes.tmp && mv modes.tmp modes\n"
      "i=0; while [ ! -e go ] && [ $i -lt 200 ]; do sleep 0.02; i=$((i+1)); done\n");
  fs::permissions(dir / "interpreter", fs::perms::owner_all);
  // The outer shell sends the program's standard output and error to /dev/null but leaves its
  // input on the terminal. The interpreter's two lines can then appear only if it is given the
  // terminal instead of inheriting those streams.
  start({{"COMSPEC", (dir / "interpreter").string()}}, true,
        {"/bin/sh", "-c", "exec \"$0\" >/dev/null 2>/dev/null", mlogtest::builtProgram("mlogarch")});
  ASSERT_NO_FATAL_FAILURE(reachDrivePrompt("R", "LOG.DAT"));
  app->send("A" + enter);
  ASSERT_TRUE(shows(1, 1, "Bad command or file name")) << app->rowText(1);
  ASSERT_TRUE(shows(2, 1, "Not ready reading drive A")) << app->rowText(2);
  // Once modes exists the interpreter is waiting in its loop, so the cursor checks that follow see
  // the screen while it runs.
  ASSERT_TRUE(app->waitUntil([&] { return fs::exists(dir / "modes"); }, patience));
  EXPECT_TRUE(app->cursor().visible) << "while the interpreter runs";
  EXPECT_EQ(app->cursor().shape, mlogtest::CursorShape::block) << "the terminal's own shape";
  std::istringstream modes(slurp(dir / "modes"));
  // stty writes a flag that is off with a leading minus, as -icanon. Splitting into whole words
  // keeps that apart from icanon, where a plain text search would find both.
  std::set<std::string> flags{std::istream_iterator<std::string>(modes), std::istream_iterator<std::string>()};
  for (const char* cooked : {"icanon", "echo", "isig", "opost", "icrnl"})
    EXPECT_TRUE(flags.count(cooked)) << cooked << " on while the interpreter runs";
  // Releases the interpreter; everything after this is about the screen that is left behind.
  put(dir / "go", "");
  EXPECT_EQ(app->exitCode(patience), 0);
  EXPECT_EQ(app->rowText(1).substr(0, 24), "Bad command or file name") << "still there when mlogarch has ended";
  EXPECT_EQ(app->rowText(2).substr(0, 25), "Not ready reading drive A");
  EXPECT_EQ(app->rowText(5).find("restore"), std::string::npos) << "no repaint of the drive prompt";
}

}  // namespace
