/*
 * Runs an operation that throws a scripted list of DOS error numbers under the fixture's error
 * handler, with errorTrap installed to decide what follows each one. runFailing counts the
 * attempts and sorts the ending into an Outcome; the tests then compare the keys used up, the
 * screen cells and the archive state. A case expects either a message window or an untouched
 * screen. The trap has to be installed and the keys scripted before the failing operation starts.
 */
#include "error_trap.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "archive_fixture.h"
#include "pc_keys.h"

namespace archive {
namespace {

using devices::Key;
using console::Resume;
using mlogtest::ArchiveFixture;

constexpr std::uint8_t untouchedAttr = 0x5E;
constexpr std::uint8_t messageAttr = 0x4B;  // 11 on 4
const Key esc{'\x1b'};
const Key f1 = devices::extendedKey(devices::scan_code::f1);

// windowRow and windowCol are the window's top left corner; row and col are where the text starts
// inside it.
struct Message {
  int windowRow, windowCol;
  int row, col;
  std::string text;
};

// wentOn means the run came back without the operation ever having worked; ended means ProgramEnd
// was thrown.
enum class Outcome { done, wentOn, ended };

struct Case {
  const char* name;
  std::vector<int> failures;  // the numbers the operation raises, one per attempt, then it works
  std::vector<Key> keys;
  Outcome outcome;
  int attempts;
  std::optional<Message> message;  // nullopt: the screen is left as it was
  Key lastKey;
};

struct TrapRun {
  Outcome outcome = Outcome::done;
  int attempts = 0;
};

// The handler calls the lambda again for each retry, so attempts counts tries, not faults: with
// {25} the first try throws and the second works, giving 2. Once the list is used up the operation
// succeeds.
TrapRun runFailing(ArchiveFixture& f, const std::vector<int>& failures) {
  TrapRun run;
  bool finished = false;
  try {
    f.errors.run([&] {
      ++run.attempts;
      if (run.attempts <= static_cast<int>(failures.size()))
        throw dos::DosError(failures[static_cast<std::size_t>(run.attempts - 1)]);
      finished = true;
    });
    run.outcome = finished ? Outcome::done : Outcome::wentOn;
  } catch (const console::ProgramEnd&) {
    run.outcome = Outcome::ended;
  }
  return run;
}

// Holds only after fillScreen('.', untouchedAttr). The ASSERT leaves this helper at the first
// wrong cell, while the calling test goes on.
void expectUntouched(const ArchiveFixture& f, const char* name) {
  for (int row = 1; row <= devices::screenRows; ++row)
    for (int col = 1; col <= devices::screenCols; ++col)
      ASSERT_EQ(f.cell(row, col), (devices::Cell{'.', untouchedAttr}))
          << name << " at row " << row << ", column " << col;
}

void expectMessage(const ArchiveFixture& f, const Message& m, const char* name) {
  EXPECT_EQ(f.cell(m.windowRow, m.windowCol), (devices::Cell{201, messageAttr})) << name;
  // The window is 4 high and 35 wide, so its far corner lies 4 + 1 rows and 35 + 2 columns from
  // the first: 9, 18 gives 14, 55. The shadow ends one cell further on, at 15, 56.
  EXPECT_EQ(f.cell(m.windowRow + 5, m.windowCol + 37), (devices::Cell{188, messageAttr})) << name;
  EXPECT_EQ(f.cell(m.windowRow + 6, m.windowCol + 38), (devices::Cell{255, 0})) << name;
  EXPECT_EQ(f.text(m.row, m.col, m.col + static_cast<int>(m.text.size()) - 1), m.text) << name;
  EXPECT_EQ(f.cell(m.row, m.col).attr, messageAttr) << name;
  // The window's parameters and colours stay behind for the steps that follow.
  EXPECT_EQ(f.state.posRow, static_cast<Number>(m.windowRow + 4)) << name;
  EXPECT_EQ(f.state.posCol, static_cast<Number>(m.windowCol)) << name;
  EXPECT_EQ(f.state.boxHeight, 4) << name;
  EXPECT_EQ(f.state.boxWidth, 35) << name;
  EXPECT_EQ(f.state.textFore, 11) << name;
  EXPECT_EQ(f.state.textBack, 4) << name;
  EXPECT_EQ(f.con.foreground(), 11) << name;
  EXPECT_EQ(f.con.background(), 4) << name;
}

TEST(ErrorTrap, ActsOnEachNumberByItsTable) {
  const Message printerOff{9, 18, 11, 22, "Turn Printer ON !"};
  const Message noPaper{9, 18, 11, 22, "Out of Paper !"};
  const Message notReady{7, 15, 9, 23, "Disk Drive not ready !"};
  const Message unformatted{7, 15, 9, 23, "Diskette not formatted !"};
  const Message diskFull{7, 15, 9, 23, "DOS error 61 !"};
  // Numbers without a message of their own are counted in a row: 61 three times waits silently for
  // a and b, opens the window on the third fault, and works on attempt 4 after c. In 61, 61, 70,
  // 61 the 70 breaks the count, so the last 61 is silent again. 53 and 54 ask for no key.
  const Case cases[] = {
      {"printer off", {25}, {"x"}, Outcome::done, 2, printerOff, "x"},
      {"out of paper", {27}, {"x"}, Outcome::done, 2, noPaper, "x"},
      {"drive not ready, an extended key", {71}, {f1}, Outcome::done, 2, notReady, f1},
      {"drive not ready until the third key", {71, 71, 71}, {"a", "b", "c"}, Outcome::done, 4,
       notReady, "c"},
      {"Esc at drive not ready ends", {71, 71}, {"a", esc}, Outcome::ended, 2, notReady, esc},
      {"Esc at printer off ends", {25}, {esc}, Outcome::ended, 1, printerOff, esc},
      {"unreadable diskette ends after its key", {57}, {"x"}, Outcome::ended, 1, unformatted, "x"},
      {"file not found goes on without a key", {53}, {}, Outcome::wentOn, 1, std::nullopt, ""},
      {"short screen image goes on without a key", {54}, {}, Outcome::wentOn, 1, std::nullopt, ""},
      {"unknown number: silent wait, retry", {61}, {"x"}, Outcome::done, 2, std::nullopt, "x"},
      {"unknown number twice: still silent", {61, 61}, {"x", "y"}, Outcome::done, 3, std::nullopt,
       "y"},
      {"unknown number, Esc ends", {70}, {esc}, Outcome::ended, 1, std::nullopt, esc},
      {"a third time in a row shows it", {61, 61, 61}, {"a", "b", "c"}, Outcome::done, 4, diskFull,
       "c"},
      {"another number breaks the row", {61, 61, 70, 61}, {"a", "b", "c", "d"}, Outcome::done, 5,
       std::nullopt, "d"},
      {"Esc at the shown window ends", {61, 61, 61}, {"a", "b", esc}, Outcome::ended, 3, diskFull,
       esc},
  };
  for (const Case& c : cases) {
    ArchiveFixture f;
    f.errors.install([&f] { return errorTrap(f.state); });
    f.fillScreen('.', untouchedAttr);
    // These values differ from the ones a window leaves (height 4, colours 11 on 4), so a silent
    // fault that touched them would show.
    f.state.posRow = 1;
    f.state.posCol = 2;
    f.state.boxHeight = 3;
    f.state.textFore = 5;
    f.state.textBack = 6;
    f.state.lastKey = "stale";
    f.keyboard.keys(c.keys);

    const TrapRun run = runFailing(f, c.failures);

    EXPECT_EQ(run.outcome, c.outcome) << c.name;
    EXPECT_EQ(run.attempts, c.attempts) << c.name;
    EXPECT_TRUE(f.keyboard.exhausted()) << c.name << ": one key per wait";
    EXPECT_TRUE(f.speaker.sounds.empty()) << c.name;
    if (c.message) {
      expectMessage(f, *c.message, c.name);
    } else {
      expectUntouched(f, c.name);
      EXPECT_EQ(f.state.posRow, 1) << c.name;
      EXPECT_EQ(f.state.posCol, 2) << c.name;
      EXPECT_EQ(f.state.boxHeight, 3) << c.name;
      EXPECT_EQ(f.state.textFore, 5) << c.name;
      EXPECT_EQ(f.state.textBack, 6) << c.name;
    }
    EXPECT_EQ(f.state.lastKey, c.keys.empty() ? "stale" : c.lastKey) << c.name;
  }
}

TEST(ErrorTrap, LastingFaultWindowTellsHowToGetOut) {
  ArchiveFixture f;
  f.errors.install([&f] { return errorTrap(f.state); });
  f.keyboard.keys({"a", "b", "c"});
  // The third 5 opens the window; c then makes the fourth attempt, which works, and the text stays
  // on the screen to be read.
  runFailing(f, {5, 5, 5});
  EXPECT_EQ(f.text(9, 23, 36), "DOS error 5 ! ");
  EXPECT_EQ(f.text(10, 23, 45), "Esc ends, a key retries");
  EXPECT_EQ(f.cell(10, 23).attr, messageAttr);
}

// A row of one number counts the retries of one operation only: once that
// operation has worked, the next one's first fault waits silently again.
TEST(ErrorTrap, RowEndsWhenTheFailingOperationWorks) {
  ArchiveFixture f;
  f.errors.install([&f] { return errorTrap(f.state); });
  f.fillScreen('.', untouchedAttr);
  f.keyboard.keys({"a", "b", "c"});
  // Leaves two 61s behind; if the success did not end the row, the single 61 below would be the
  // third and open the window.
  EXPECT_EQ(runFailing(f, {61, 61}).attempts, 3);
  EXPECT_EQ(runFailing(f, {61}).attempts, 2);
  EXPECT_TRUE(f.keyboard.exhausted());
  expectUntouched(f, "a fault of the next operation");
}

}  // namespace
}  // namespace archive
