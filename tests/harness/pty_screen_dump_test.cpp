// pty_screen_dump, which the Windows build's tests compare their console
// with: mlogarch's menu written out cell for cell (the cells it drew with
// their code points and colours, the untouched ones marked, the cursor),
// and no screen at all when the awaited text never comes.
#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "pty_screen.h"
#include "run_program.h"
#include "temp_folder.h"

namespace mlogtest {
namespace {

// Splits the dump into lines and each line at white space. An empty line still gives an empty row,
// so a row's index always matches its line in the dump.
std::vector<std::vector<std::string>> cellsOf(const std::string& dump) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream lines(dump);
  std::string line;
  while (std::getline(lines, line)) {
    std::istringstream words(line);
    rows.emplace_back(std::istream_iterator<std::string>(words), std::istream_iterator<std::string>());
  }
  return rows;
}

TEST(PtyScreenDump, WritesTheMenuCellForCellWithTheCursor) {
  TempFolder dir("pty_screen_dump_test");
  // Made before the run because the program is started with this folder as its first argument.
  std::filesystem::create_directories(dir / "mntdata");
  // The arguments are the folder, the row and column where the text is awaited, the text, the
  // program, and then environment changes as NAME=value.
  const ProgramRun run =
      runProgram(builtProgram("pty_screen_dump"),
                 {dir.string(), "5", "23", "Backup or Restore data files ? ", builtProgram("mlogarch"),
                  "MLOG_DRIVE_A=" + (dir / "drive-a").string()},
                 {}, std::chrono::seconds(30));
  ASSERT_EQ(run.exitCode, 0) << run.err;
  const std::vector<std::vector<std::string>> rows = cellsOf(run.out);
  // 25 screen rows and the cursor line. This has to be an ASSERT, because the loops below index
  // the rows without checking.
  ASSERT_EQ(rows.size(), 26u) << run.out;
  for (int row = 0; row < 25; ++row) EXPECT_EQ(rows[row].size(), 80u) << "row " << row + 1;
  struct Cell {
    const char* what;
    int row, col;
    // The code point in hexadecimal, then the foreground and background colours, or "-" for an
    // untouched cell. The question starts with B, U+0042, in black on colour 3, which gives
    // "42.0.3".
    const char* token;
  };
  const std::vector<Cell> cells = {
      {"above the window, untouched", 1, 1, "-"},
      {"the frame's corner, 0 on 11 shown dark", 3, 18, "2554.0.3"},
      {"the question's first letter", 5, 23, "42.0.3"},
      {"the answer's letter in white", 6, 29, "42.15.3"},
      {"the shadow, character 255 in black", 4, 61, "A0.0.0"},
      {"the legend's key cap", 22, 5, "2502.10.2"},
      {"below the legend, untouched", 25, 80, "-"},
  };
  for (const Cell& cell : cells) {
    SCOPED_TRACE(cell.what);
    // Rows and columns in the table count from 1. A row that is too short ends the test here
    // instead of being read past its end.
    ASSERT_LE(cell.col, static_cast<int>(rows[cell.row - 1].size()));
    EXPECT_EQ(rows[cell.row - 1][cell.col - 1], cell.token);
  }
  // The last line starts with a word instead of a cell, followed by the cursor's row and column
  // and one more number.
  EXPECT_EQ(rows.back(), (std::vector<std::string>{"cursor", "6", "40", "1"}));
}

TEST(PtyScreenDump, WritesNoScreenWhenTheTextDoesNotCome) {
  TempFolder dir("pty_screen_dump_test");
  struct Case {
    const char* what;
    std::vector<std::string> args;
    // 1 when the awaited text does not appear, 2 when the arguments themselves cannot be used.
    int exitCode;
  };
  const std::vector<Case> cases = {
      {"a text that never stands there", {dir.string(), "5", "23", "Not on the menu", builtProgram("mlogarch")}, 1},
      {"an environment change without =", {dir.string(), "5", "23", "x", builtProgram("mlogarch"), "MLOG_DRIVE_A"}, 2},
      {"too few arguments", {dir.string(), "5", "23"}, 2},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ProgramRun run = runProgram(builtProgram("pty_screen_dump"), c.args, {}, std::chrono::seconds(30));
    EXPECT_EQ(run.exitCode, c.exitCode) << run.err;
    // Output must be empty, not cut short, so that a caller cannot take a failed run for a screen;
    // the reason goes to the error stream.
    EXPECT_EQ(run.out, "");
    EXPECT_NE(run.err, "");
  }
}

}  // namespace
}  // namespace mlogtest
