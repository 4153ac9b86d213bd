// What of a host's names, typed names, batch lines and a file's bytes
// reaches the terminal: glyphs, as the PC showed them, in the locale's
// character set, never an escape sequence or control code that would act
// on the terminal (set its title, clear it, break a line, ring, switch its
// character set). In a file shown on CON the bell rings, as DOS's teletype
// output rings it; in a name or a message it is a glyph.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "file_helpers.h"
#include "run_program.h"
#include "temp_folder.h"

namespace {

namespace fs = std::filesystem;
using mlogtest::put;

bool contains(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

TEST(ScreenGlyphs, HostNamesAndFileBytesShowAsCharacters) {
  const mlogtest::TempFolder dir("screen_glyphs");
  const fs::path cwd = dir / "\x1b]0;owned\x07";
  put(cwd / "run.bat", "echo hi\r\n");
  put(cwd / "esc.dat", "\x1b[2Jcleared?\x07\r\n");
  put(cwd / "caf\xc3\xa9.dat", "");  // a host name in UTF-8, DOS's CAF\x82.DAT
  struct Case {
    std::string locale;
    std::string line;
    std::string shown;  // what the output holds
    int bells;
  };
  const Case cases[] = {
      // ESC is the arrow U+2190, BEL the bullet U+2022.
      {"C.UTF-8", "run", "\u2190]0;OWNED\u2022>echo hi\r\nhi\r\n", 0},
      {"C.UTF-8", "copy esc.dat con", "\u2190[2Jcleared?\a\r\n", 1},
      {"C", "run", "]0;OWNED", 0},
      {"C", "copy esc.dat con", "[2Jcleared?\a\r\n", 1},
      // A name's code page letters in the locale's character set, as the
      // host spells them: e acute, or the closest ASCII has.
      {"C.UTF-8", "copy caf*.dat nul", "CAF\u00e9.DAT\r\n", 0},
      {"C", "copy caf*.dat nul", "CAFe.DAT\r\n", 0},
      // Typed into a name: Ctrl-J, Ctrl-G and Ctrl-N are the glyphs inverse
      // circle, bullet and note, in COPY's message and in ECHO's text.
      {"C.UTF-8", "copy mntdata\\A\n\a\x0e" "B.DAT a:", "File not found - MNTDATA\\A\u25d9\u2022\u266b" "B.DAT\r\n", 0},
      {"C.UTF-8", "echo \x1b[2J\x0e\x0f", "\u2190[2J\u266b\u263c\r\n", 0},
      {"C", "copy mntdata\\A\n\a\x0e" "B.DAT a:", "File not found - MNTDATA\\A", 0},
      {"C", "echo \x1b[2J\x0e\x0f", "[2J", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.locale + ": " + c.line);
    auto run = mlogtest::runProgram(MLOGCMD_PATH, {"/C", c.line},
                                    {.folder = cwd, .env = {{"LC_ALL", c.locale}, {"LANG", mlogtest::unset}}});
    ASSERT_FALSE(run.timedOut);
    EXPECT_TRUE(contains(run.out, c.shown)) << run.out;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\x1b'), 0) << run.out;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\x07'), c.bells) << run.out;
    // Nor any other control code: no line broken by a name, no character set switched.
    EXPECT_EQ(std::count_if(run.out.begin(), run.out.end(),
                            [](char b) { return (static_cast<unsigned char>(b) < 0x20 && b != '\r' && b != '\n' &&
                                                 b != '\a') || b == '\x7f'; }),
              0)
        << run.out;
    EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), std::count(run.out.begin(), run.out.end(), '\r'))
        << "every line end is the program's own CR LF";
  }
}

}  // namespace
