/*
 * Drives the text console through printing, cursor moves, colours and key polling, then reads back
 * screen cells, the attribute and the cursor. The fixture joins the console to an error trap, a
 * scripted keyboard and a display that counts frames, so a test queues its keys or installs its
 * trap before it acts. Rows and columns count from 1. A failing call surfaces as DosError, or as
 * ProgramEnd when the trap answers with an end.
 */
#include "text_console.h"

#include <gtest/gtest.h>

#include "test_console.h"

namespace console {

using devices::extendedKey;
using devices::Cell;
namespace {

struct TextConsoleTest : ::testing::Test, mlogtest::TestConsole {};

TEST_F(TextConsoleTest, PrintLineWritesInCurrentColoursAndEndsTheLine) {
  con.color(14, 1);
  con.locate(5, 10);
  con.printLine("Hi");
  // Background in the high four bits, foreground in the low: 1 * 16 + 14 = 0x1E.
  EXPECT_EQ(con.video().cell(5, 10), (Cell{'H', 0x1E}));
  EXPECT_EQ(con.video().cell(5, 11), (Cell{'i', 0x1E}));
  EXPECT_EQ(con.row(), 6);
  EXPECT_EQ(con.col(), 1);
}

TEST_F(TextConsoleTest, ColourAttributesBlinkAndDarkBackgrounds) {
  struct Case { int fore, back; std::uint8_t attr; };
  // Backgrounds keep three bits, so 11 becomes 3 and 9 becomes 1. Foreground 27 is 16 + 11: the 16
  // sets the blink bit, giving 0x80 + 4 * 16 + 11 = 0xCB.
  for (Case c : {Case{0, 2, 0x20}, Case{15, 11, 0x3F}, Case{27, 4, 0xCB}, Case{7, 9, 0x17}}) {
    con.color(c.fore, c.back, 0);
    EXPECT_EQ(con.attribute(), c.attr) << c.fore << " on " << c.back;
  }
}

TEST_F(TextConsoleTest, TooLongTextStartsOnANewLineUnlessInColumnOne) {
  con.locate(3, 75);
  // Columns 75 to 80 hold six characters and the text has eight, so it moves whole to row 4 and
  // the cell at column 75 stays unwritten.
  con.printLine("abcdefgh");
  EXPECT_EQ(text(4, 1, 8), "abcdefgh");
  EXPECT_EQ(con.video().cell(3, 75).ch, 0);
  EXPECT_EQ(con.row(), 5);

  // From column 1 no blank line comes first; the text wraps onto the next row.
  con.locate(10, 1);
  con.printLine(std::string(81, 'y'));
  EXPECT_EQ(text(10), std::string(80, 'y'));
  EXPECT_EQ(text(11, 1, 2), std::string("y") + '\0');
  EXPECT_EQ(con.row(), 12);
  EXPECT_EQ(con.col(), 1);
}

TEST_F(TextConsoleTest, FullWidthLineAdvancesOnce) {
  con.locate(2, 1);
  // The text fills the row exactly; wrapping and ending the line must not both advance, or the
  // cursor would reach row 4.
  con.printLine(std::string(80, 'x'));
  EXPECT_EQ(con.row(), 3);
  EXPECT_EQ(con.col(), 1);
}

TEST_F(TextConsoleTest, EndingALineOnRow24Or25ScrollsRowsOneTo24Only) {
  for (int startRow : {24, 25}) {
    con.color(7, 0);
    con.locate(1, 1);
    con.printLine("top");
    con.locate(2, 1);
    con.printLine("second");
    for (int col = 1; col <= 6; ++col)  // row 25 holds a status text that never moves
      con.video().setCell(25, col, Cell{static_cast<std::uint8_t>("status"[col - 1]), 0x07});
    // Attribute 0x30 differs from the earlier 0x07, so the blank row that scrolls in shows which
    // colours filled it.
    con.color(0, 3);
    con.locate(startRow, 1);
    con.printLine(startRow == 24 ? "last" : "bottom");
    EXPECT_EQ(text(1, 1, 6), "second") << startRow;
    EXPECT_EQ(con.row(), 24);
    EXPECT_EQ(con.video().cell(24, 80), (Cell{' ', 0x30})) << "new row in current colours";
    // From row 25 the printed text stays put while the rows above scroll, so row 23 is checked for
    // the other start only.
    if (startRow == 24) {
      EXPECT_EQ(text(23, 1, 4), "last");
    }
    EXPECT_EQ(text(25, 1, 6), startRow == 24 ? "status" : "bottom");
    EXPECT_EQ(text(24, 1, 6), std::string(6, ' '));
  }
}

TEST_F(TextConsoleTest, ClsBlanksRowsOneTo24AndKeepsRow25) {
  con.locate(25, 1);
  con.printLine("keep");
  con.color(0, 2);
  con.locate(10, 10);
  con.cls();
  EXPECT_EQ(con.video().cell(24, 80), (Cell{' ', 0x20}));
  EXPECT_EQ(text(25, 1, 4), "keep");
  EXPECT_EQ(con.row(), 1);
  EXPECT_EQ(con.col(), 1);
}

TEST_F(TextConsoleTest, LocateOutsideTheScreenRaisesError5) {
  for (auto [row, col] : {std::pair{0, 1}, {26, 1}, {1, 0}, {1, 81}}) {
    try {
      con.locate(row, col);
      FAIL() << row << "," << col;
    } catch (const DosError& e) {
      EXPECT_EQ(e.number(), 5);
    }
  }
}

TEST_F(TextConsoleTest, TrapRetryRunsTheFailingOperationAgain) {
  int calls = 0;
  errors.install([&] {
    EXPECT_EQ(errors.currentError(), 71);
    // Runs one and two are retried; the third gets next, which stops the loop at three calls.
    return calls < 3 ? Resume::retry : Resume::next;
  });
  errors.run([&] {
    ++calls;
    throw DosError(71);
  });
  EXPECT_EQ(calls, 3);
  EXPECT_EQ(errors.currentError(), 0);
}

// The end keeps the text of the error it came on, for the program to tell;
// after the trap is uninstalled an error reaches the caller unchanged.
TEST_F(TextConsoleTest, TrapEndThrowsProgramEndWithItsReason) {
  errors.install([] { return Resume::end; });
  EXPECT_EQ(errors.endReason(), "");
  EXPECT_THROW(con.locate(0, 0), ProgramEnd);
  EXPECT_EQ(errors.endReason(), "DOS error 5");
  EXPECT_THROW(errors.run([] { throw DosError(61, "cannot write X in /: Disk full"); }), ProgramEnd);
  EXPECT_EQ(errors.endReason(), "cannot write X in /: Disk full");
  errors.uninstall();
  EXPECT_THROW(con.locate(0, 0), DosError);
}

TEST_F(TextConsoleTest, PollShowsChangesBeforeReadingAKey) {
  keyboard.keys({"a"});
  con.locate(1, 1);
  con.printLine("x");
  EXPECT_EQ(con.pollKey(), "a");
  EXPECT_EQ(display.frames, 1);
  // The script held one key, so the second poll runs out and throws.
  EXPECT_THROW(con.pollKey(), mlogtest::ScriptExhausted);
  EXPECT_EQ(display.frames, 1) << "nothing changed, nothing shown";
}

TEST_F(TextConsoleTest, InsKeyTogglesTheInsertFlag) {
  keyboard.keys({extendedKey(82), extendedKey(82)});
  con.pollKey();
  EXPECT_EQ(con.readShiftFlags() & devices::shift_flag::insert, devices::shift_flag::insert);
  con.pollKey();
  EXPECT_EQ(con.readShiftFlags() & devices::shift_flag::insert, 0);
}

}  // namespace
}  // namespace console
