// The real mlogarch in a pseudo-terminal, in a workspace of its own: what
// the user sees at the places of each screen, and what happens to the files.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "file_helpers.h"
#include "mlogarch_workspace.h"

namespace archive {
namespace {

namespace fs = std::filesystem;
using mlogtest::put;
using mlogtest::slurp;

const std::string enter = "\r";
const std::string esc = "\x1b";
const std::string f10 = "\x1b[21~";

class Mlogarch : public mlogtest::MlogarchWorkspace {
 protected:
  Mlogarch() : MlogarchWorkspace("mlogarch_test") {}

  void SetUp() override {
    MlogarchWorkspace::SetUp();
    put(data / "LOG.DAT", "1,03/12/1990,Oil and filter\r\n");
    put(data / "FUEL.DAT", "1,03/14/1990,12.4\r\n");
    put(data / "NOTES.TXT", "not a data file\r\n");
  }

  // The cell shows these colours within the patience: the text of a
  // window may be on the terminal before the rest of its cells.
  void expectColours(int row, int col, int fore, int back) {
    app->waitUntil([&] { return app->cell(row, col).fgIndex() == fore && app->cell(row, col).bgIndex() == back; },
                   patience);
    EXPECT_EQ(app->cell(row, col).fgIndex(), fore) << "at row " << row << ", column " << col;
    EXPECT_EQ(app->cell(row, col).bgIndex(), back) << "at row " << row << ", column " << col;
  }
};

// The menu's framed window and its Esc legend as the terminal shows them,
// cell for cell: frame, blank interior, black shadow of character 255 offset
// by one row and column, the cells beside it untouched (the blank screen the
// program started on).
TEST_F(Mlogarch, MenuWindowAndLegendStandCellForCell) {
  start();
  ASSERT_TRUE(atMenu());
  struct Want { char32_t glyph; int fore, back; };
  auto wantAt = [](int row, int col) -> std::optional<Want> {
    // As the terminal showed it before the program started: it is not drawn.
    const mlogtest::ScreenCell fresh = mlogtest::VtScreen(1, 1).cell(1, 1);
    const Want untouched{U' ', fresh.fgIndex(), fresh.bgIndex()};
    if ((row == 3 && col == 61) || (row == 11 && col == 18)) return untouched;
    if (row >= 4 && row <= 10 && col == 61) return Want{U'\u00A0', 0, 0};
    if (row == 11 && col >= 19 && col <= 61) return Want{U'\u00A0', 0, 0};
    if (row < 3 || row > 10 || col < 18 || col > 60) return std::nullopt;
    // 0 on 11, whose background shows dark (3)
    if (row == 3) return Want{col == 18 ? U'\u2554' : col == 60 ? U'\u2557' : U'\u2550', 0, 3};
    if (row == 10) return Want{col == 18 ? U'\u255A' : col == 60 ? U'\u255D' : U'\u2550', 0, 3};
    if (col == 18 || col == 60) return Want{U'\u2551', 0, 3};
    if (row == 5 || row == 6) return std::nullopt;  // the question, checked elsewhere
    return Want{U' ', 0, 3};
  };
  for (int row = 1; row <= 12; ++row)
    for (int col = 1; col <= 80; ++col)
      if (auto want = wantAt(row, col)) {
        const mlogtest::ScreenCell cell = app->cell(row, col);
        EXPECT_EQ(cell.codepoint, want->glyph) << "at row " << row << ", column " << col;
        EXPECT_EQ(cell.fgIndex(), want->fore) << "at row " << row << ", column " << col;
        EXPECT_EQ(cell.bgIndex(), want->back) << "at row " << row << ", column " << col;
      }
  const std::u32string legend[] = {U" \u250C\u2500\u2500\u2500\u2500\u2556 ", U" \u2502Esc \u2551",
                                   U" \u2558\u2550\u2550\u2550\u2550\u255D"};
  for (int line = 0; line < 3; ++line)
    for (std::size_t i = 0; i < legend[line].size(); ++i) {
      const int row = 21 + line, col = 4 + static_cast<int>(i);
      const mlogtest::ScreenCell cell = app->cell(row, col);
      EXPECT_EQ(cell.codepoint, legend[line][i]) << "at row " << row << ", column " << col;
      EXPECT_EQ(cell.fgIndex(), 10) << "at row " << row << ", column " << col;
      EXPECT_EQ(cell.bgIndex(), line == 0 ? 0 : 2) << "at row " << row << ", column " << col;
    }
  app->send(esc);
  EXPECT_EQ(app->exitCode(patience), 0);
}

TEST_F(Mlogarch, BacksUpOneFileWithLowerCaseAnswers) {
  start();
  ASSERT_TRUE(atMenu());
  ASSERT_TRUE(shows(6, 23, "Enter B or R ==> "));
  expectColours(5, 23, 0, 3);  // 0 on 11, whose background shows dark
  expectColours(6, 29, 15, 3);
  expectColours(6, 34, 15, 3);
  ASSERT_TRUE(shows(22, 4, " \xB3" "Esc \xBA to EXIT "));
  app->send("b" + enter);
  ASSERT_TRUE(atFileName());
  ASSERT_TRUE(shows(7, 23, "FILENAME.EXT"));
  ASSERT_TRUE(shows(22, 21, " \xB3" "F10 \xBA to LIST FILES "));
  expectColours(8, 23, 7, 1);
  app->send("LOG.DAT" + enter);
  ASSERT_TRUE(atBackupDrive());
  EXPECT_EQ(app->cell(1, 1).codepoint, U'#');  // the main screen is back behind the window
  expectColours(6, 35, 15, 3);
  expectColours(6, 40, 15, 3);
  app->send("a" + enter);
  finishScript("Backup Complete ......");
  EXPECT_EQ(slurp(driveA / "mntdata" / "LOG.DAT"), slurp(data / "LOG.DAT"));
  EXPECT_FALSE(fs::exists(driveA / "mntdata" / "FUEL.DAT"));
  EXPECT_EQ(fs::file_size(dir / "mlogback.bat"), 272u);
  EXPECT_EQ(fs::file_size(dir / "mlogrest.bat"), 328u);
}

TEST_F(Mlogarch, BacksUpAWildcard) {
  start();
  reachDrivePrompt("B", "*.DAT");
  app->send("A" + enter);
  finishScript("Backup Complete ......");
  EXPECT_EQ(slurp(driveA / "mntdata" / "LOG.DAT"), slurp(data / "LOG.DAT"));
  EXPECT_EQ(slurp(driveA / "mntdata" / "FUEL.DAT"), slurp(data / "FUEL.DAT"));
  EXPECT_FALSE(fs::exists(driveA / "mntdata" / "NOTES.TXT"));
}

TEST_F(Mlogarch, RestoresWithUpperCaseAnswers) {
  fs::create_directories(driveA / "mntdata");
  std::ofstream(driveA / "mntdata" / "OLD.DAT", std::ios::binary) << "kept on the diskette\r\n";
  start();
  reachDrivePrompt("R", "OLD.DAT");
  ASSERT_TRUE(shows(5, 25, "Enter letter of drive to "));
  expectColours(6, 38, 15, 3);
  expectColours(6, 43, 15, 3);
  app->send("A" + enter);
  finishScript("Restore Complete ......");
  EXPECT_EQ(slurp(data / "OLD.DAT"), "kept on the diskette\r\n");
}

TEST_F(Mlogarch, EscGoesBackOneStepAtATime) {
  start();
  reachDrivePrompt("b", "LOG.DAT");
  app->send(esc);
  leaveFromFileName();
  EXPECT_FALSE(fs::exists(driveA / "mntdata"));
  // The menu window stays on the screen after the program has ended.
  EXPECT_TRUE(atMenu());
  expectColours(5, 23, 0, 3);
  EXPECT_FALSE(app->altScreen());
  EXPECT_EQ(app->cursor().row, 25);
}

TEST_F(Mlogarch, InvalidEntryStaysUntilAKeyThenTheMenuIsRedrawn) {
  start();
  ASSERT_TRUE(atMenu());
  app->send("x" + enter);
  ASSERT_TRUE(shows(8, 32, "Invalid Entry"));
  expectColours(8, 32, 0, 3);
  app->send("r");  // only clears the message
  ASSERT_TRUE(shows(8, 32, std::string(17, ' ')));
  ASSERT_TRUE(atMenu());
  expectColours(8, 32, 0, 3);
  app->send(enter);  // an empty answer is refused too
  ASSERT_TRUE(shows(8, 32, "Invalid Entry"));
  app->send(" ");
  ASSERT_TRUE(shows(8, 32, std::string(17, ' ')));
  app->send(esc);
  EXPECT_EQ(app->exitCode(patience), 0);
}

TEST_F(Mlogarch, F10ListsTheDataFolderThenThePromptReturns) {
  start();
  ASSERT_TRUE(atMenu());
  app->send("b" + enter);
  ASSERT_TRUE(atFileName());
  app->send("FUEL.DAT" + f10);
  ASSERT_TRUE(anywhere("LOG     .DAT"));
  ASSERT_TRUE(anywhere("NOTES   .TXT"));
  expectColours(24, 80, 7, 1);
  app->send(" ");
  ASSERT_TRUE(atFileName());
  EXPECT_EQ(app->cell(1, 1).codepoint, U'#');
  ASSERT_TRUE(shows(8, 23, std::string(12, ' ')));
  // What was typed before F10 is still there: Enter at once takes it.
  app->send(enter);
  ASSERT_TRUE(atBackupDrive());
  app->send("a" + enter);
  finishScript("Backup Complete ......");
  EXPECT_EQ(slurp(driveA / "mntdata" / "FUEL.DAT"), slurp(data / "FUEL.DAT"));
  EXPECT_FALSE(fs::exists(driveA / "mntdata" / "LOG.DAT"));
}

TEST_F(Mlogarch, DriveNotReadyRetriesAfterEachKeyUntilTheFolderIsThere) {
  const fs::path later = dir / "inserted-later";
  start(later);
  reachDrivePrompt("b", "LOG.DAT");
  app->send("a" + enter);
  ASSERT_TRUE(shows(9, 23, "Disk Drive not ready !"));
  expectColours(9, 23, 11, 4);
  ASSERT_TRUE(shows(7, 15, "\xC9\xCD\xCD"));
  fs::create_directories(later);
  app->send("x");
  ASSERT_TRUE(anywhere("Backup Complete ......"));
  expectColours(20, 70, 11, 4);  // the script runs in the colours of the message window
  finishScript("Backup Complete ......");
  EXPECT_EQ(slurp(later / "mntdata" / "LOG.DAT"), slurp(data / "LOG.DAT"));
}

TEST_F(Mlogarch, UnreadableDisketteEndsAfterAKeyWithoutCopying) {
  const fs::path notAFolder = dir / "unformatted";
  std::ofstream(notAFolder) << "no file system";
  start(notAFolder);
  reachDrivePrompt("b", "LOG.DAT");
  app->send("a" + enter);
  ASSERT_TRUE(shows(9, 23, "Diskette not formatted !"));
  expectColours(9, 23, 11, 4);
  app->send("x");
  EXPECT_EQ(app->exitCode(patience), 0);
  EXPECT_EQ(slurp(notAFolder), "no file system");
  // The screen is not cleared at the end; the reason goes below it, which
  // moves the picture up by the one line it takes.
  EXPECT_TRUE(anywhere("Diskette not formatted !")) << "the screen is not cleared at the end";
  EXPECT_NE(app->transcript().find("mlogarch: cannot list a: test.txt in " + notAFolder.string() +
                                   ": Device I/O error\r\n"),
            std::string::npos);
}

TEST_F(Mlogarch, MissingMainScreenLeavesThePromptBehind) {
  fs::remove(dir / "mlogmain.scc");
  start();
  reachDrivePrompt("b", "LOG.DAT");
  // The file-name prompt's F10 legend, which no reload covered.
  ASSERT_TRUE(shows(22, 21, " \xB3" "F10 \xBA"));
  app->send(esc);
  leaveFromFileName();
}

TEST_F(Mlogarch, LetterTypedBeforeEscAnswersTheMenu) {
  start();
  ASSERT_TRUE(atMenu());
  app->send("b" + enter);
  ASSERT_TRUE(atFileName());
  app->send("r");
  ASSERT_TRUE(shows(8, 23, "r"));
  app->send(esc);
  ASSERT_TRUE(atMenu());
  app->send(enter);  // the field shows blank, but its entry 1 still holds "r"
  ASSERT_TRUE(atFileName());
  app->send("LOG.DAT" + enter);
  ASSERT_TRUE(atRestoreDrive());
  app->send(esc);
  leaveFromFileName();
}

}  // namespace
}  // namespace archive
