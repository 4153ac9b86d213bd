/*
 * Changes the field entries and redraws only the part of the field that moved. cursorIndex counts
 * cells from 1 and posCol is its screen column, so the two move together. Overwriting may leave
 * the cursor at fieldLen + 1, just right of the field, and the next character typed there is
 * dropped with a sound.
 */
#include "field_editing.h"

#include <algorithm>

namespace archive {

std::string joinedEntries(const ArchiveState& s, int from, int to) {
  std::string text;
  for (int entry = from; entry <= to; ++entry) text += s.fieldChars[entry];
  return text;
}

namespace {

void echo(ArchiveState& s, const std::string& text) {
  s.console.locate(whole(s.posRow), whole(s.posCol));
  s.console.printLine(text);
}

bool holdsCharacter(const std::string& entry) { return !entry.empty() && entry != " "; }

void advanceCursor(ArchiveState& s) {
  s.cursorIndex = s.cursorIndex + 1;
  s.posCol = s.posCol + 1;
}

void insertCharacter(ArchiveState& s, const std::string& character) {
  if (s.cursorIndex > s.fieldLen) {
    s.console.beep();
    moveOntoLastCell(s);
    return;
  }
  const int c = whole(s.cursorIndex);
  const int n = whole(s.fieldLen);
  // Runs from the right so that no entry is lost before it is copied: X typed on cell 2 of "ABC"
  // in a four-cell field gives "AXBC". The bound 2 keeps j - 1 from reaching entry 0, which does
  // not exist.
  for (int j = n; j >= std::max(c, 2); --j) s.fieldChars[j] = s.fieldChars[j - 1];
  echo(s, character + joinedEntries(s, c + 1, n));
  if (holdsCharacter(s.fieldChars[n])) s.console.tone(5000, 0.05);  // the field is full
  s.fieldChars[c] = character;
  // Unlike overwriting, inserting on the last cell leaves the cursor there.
  if (c != n) advanceCursor(s);
}

void overwriteCharacter(ArchiveState& s, const std::string& character) {
  if (s.cursorIndex > s.fieldLen) {
    s.console.tone(110, 2);
    s.posCol = s.posCol - 1;
    s.cursorIndex = s.fieldLen;
    return;
  }
  echo(s, character);
  s.fieldChars[whole(s.cursorIndex)] = character;
  advanceCursor(s);
}

}  // namespace

void moveOntoLastCell(ArchiveState& s) {
  s.cursorIndex = s.fieldLen;
  s.posCol = s.fieldStartCol + s.fieldLen - 1;
}

void typeCharacter(ArchiveState& s, const std::string& character) {
  if (s.insertMode == "on")
    insertCharacter(s, character);
  else
    overwriteCharacter(s, character);
}

void deleteAtCursor(ArchiveState& s) {
  const int c = whole(s.cursorIndex);
  const int n = whole(s.fieldLen);
  for (int k = c; k <= n - 1; ++k) {
    s.fieldChars[k] = s.fieldChars[k + 1];
    s.fieldChars[k + 1] = "";
  }
  // The blank wipes the cell that the shift to the left has vacated.
  echo(s, joinedEntries(s, c, n - 1) + " ");
  if (c == n) s.fieldChars[n] = " ";
}

}  // namespace archive
