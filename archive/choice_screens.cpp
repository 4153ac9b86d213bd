/*
 * Asks a one-letter question for the menu and for the two drive prompts, each described by one
 * constant row. askChoice draws the screen, has editField edit a single cell, and starts over
 * until the letter is an accepted one or the edit ends with Esc. The letter lands in menuChoice or
 * driveLetter; a drive prompt then runs its script straight away. Esc at the menu ends the program
 * by exception, while at a drive prompt it only raises a flag for the caller to clear.
 */
#include "choice_screens.h"

#include <algorithm>
#include <array>
#include <string>

#include "key_wait.h"
#include "field_text.h"
#include "line_editor.h"
#include "print_at.h"
#include "prompt_window.h"
#include "scripts.h"

namespace archive {

namespace {

struct Highlight {
  int col;
  const char* letter;
};

// What tells the menu and the two drive prompts apart; the steps are one.
struct ChoiceScreen {
  int textCol;
  const char* firstLine;
  const char* secondLine;
  std::array<Highlight, 2> letters;
  bool drivePrompt;  // the field is edited in 0 on 2, not in the window's 0 on 11
  int fieldCol;      // right after the "==> "
  // Matched exactly and stored as typed, so both cases are listed.
  std::array<const char*, 4> accepted;
};

// Columns follow from the text: the second line starts at 23, so B, six characters in, is at 29,
// and the 17 characters put the field at 40. Changing a text means recounting these.
constexpr ChoiceScreen menuScreen{
    23, "Backup or Restore data files ? ", "Enter B or R ==> ", {{{29, "B"}, {34, "R"}}},
    false, 40, {"B", "b", "R", "r"}};
constexpr ChoiceScreen backupScreen{
    25, "Enter letter of drive to ", "backup to A or B ==> ", {{{35, "A"}, {40, "B"}}},
    true, 46, {"A", "a", "B", "b"}};
constexpr ChoiceScreen restoreScreen{
    25, "Enter letter of drive to ", "restore from A or B ==> ", {{{38, "A"}, {43, "B"}}},
    true, 49, {"A", "a", "B", "b"}};

void drawChoiceScreen(ArchiveState& s, const ChoiceScreen& screen) {
  drawPromptWindow(s);
  printAt(s, 5, screen.textCol, screen.firstLine);
  printAt(s, 6, screen.textCol, screen.secondLine);
  s.console.color(15, whole(s.textBack), 0);
  for (const Highlight& h : screen.letters) printAt(s, 6, h.col, h.letter);
  s.console.color(whole(s.textFore), whole(s.textBack), 0);
  drawLegendWithText(s, 4, "Esc", 11, " to EXIT ");
}

// Runs the screen until an accepted answer is in `answer` (true) or the
// edit ended with Esc (false).
bool askChoice(ArchiveState& s, const ChoiceScreen& screen, std::string& answer) {
  for (;;) {
    drawChoiceScreen(s, screen);
    if (screen.drivePrompt) {
      s.textFore = 0;
      s.textBack = 2;
    }
    s.console.color(0, 3, 0);
    s.fieldLen = 1;
    s.posRow = 6;
    s.posCol = static_cast<Number>(screen.fieldCol);
    editField(s);
    s.textFore = 0;
    s.textBack = 2;
    s.console.color(0, 2, 0);
    if (s.escFlag == 1) return false;

    // The joined text replaces the key that ended the edit in lastKey. Emptying the entries comes
    // after that, so that a repeated question starts with a blank cell.
    collectFieldText(s);
    answer = s.lastKey;
    clearFieldChars(s);
    // Enter on an empty cell gives "", which is not in the list and counts as invalid.
    if (std::find(screen.accepted.begin(), screen.accepted.end(), answer) != screen.accepted.end())
      return true;

    s.console.color(0, 3, 0);
    printAt(s, 8, 32, "Invalid Entry");
    waitForKey(s);
    printAt(s, 8, 32, std::string(17, ' '));
  }
}

}  // namespace

void archiveMenu(ArchiveState& s) {
  if (askChoice(s, menuScreen, s.menuChoice)) return;
  s.escFlag = 0;
  // Unwinds to runArchive, which catches it as a normal end.
  throw console::ProgramEnd{};
}

void backupDrivePrompt(ArchiveState& s) {
  if (askChoice(s, backupScreen, s.driveLetter))
    runBackupScript(s);
  else
    s.backupEscaped = 1;
}

void restoreDrivePrompt(ArchiveState& s) {
  if (askChoice(s, restoreScreen, s.driveLetter))
    runRestoreScript(s);
  else
    s.restoreEscaped = 1;
}

}  // namespace archive
