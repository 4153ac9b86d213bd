#include "line_editor.h"

#include <string>

#include "field_editing.h"
#include "key_status.h"
#include "key_wait.h"
#include "pc_keys.h"

namespace archive {

namespace {

enum class After { nextKey, endEdit };

After endEdit(ArchiveState&) { return After::endEdit; }
After ignoreKey(ArchiveState&) { return After::nextKey; }

After refuseKey(ArchiveState& s) {
  s.console.beep();
  return After::nextKey;
}

After escape(ArchiveState& s) {
  s.escFlag = 1;
  return After::endEdit;
}

After listFiles(ArchiveState& s) {
  s.listFilesFlag = 1;
  return After::endEdit;
}

After left(ArchiveState& s) {
  if (s.cursorIndex > 1) {
    s.cursorIndex = s.cursorIndex - 1;
    s.posCol = s.posCol - 1;
  }
  return After::nextKey;
}

// On cell 1 Backspace deletes the character under the cursor.
After backspace(ArchiveState& s) {
  left(s);
  deleteAtCursor(s);
  return After::nextKey;
}

After right(ArchiveState& s) {
  if (s.cursorIndex > s.fieldLen) {
    s.console.beep();
    moveOntoLastCell(s);
  } else if (s.cursorIndex < s.fieldLen) {
    s.cursorIndex = s.cursorIndex + 1;
    s.posCol = s.posCol + 1;
  }
  return After::nextKey;
}

After home(ArchiveState& s) {
  s.posCol = s.fieldStartCol;
  s.cursorIndex = 1;
  return After::nextKey;
}

// Just right of the last entry that holds a character; trailing blanks
// count as empty.
After end(ArchiveState& s) {
  Number v = s.fieldLen;
  while (v >= 1 && (s.fieldChars[whole(v)].empty() || s.fieldChars[whole(v)] == " ")) v = v - 1;
  v = v + 1;
  if (v > s.fieldLen) v = s.fieldLen;
  s.cursorIndex = v;
  s.posCol = s.fieldStartCol + v - 1;
  return After::nextKey;
}

// Alt-D swallows the key after it; the shift flags are not read meanwhile.
After swallowNextKey(ArchiveState& s) {
  waitForKey(s);
  s.console.beep();
  return After::nextKey;
}

After deleteKey(ArchiveState& s) {
  deleteAtCursor(s);
  return After::nextKey;
}

struct KeyRow {
  bool extended;
  int code;  // character code, or scan code of an extended key
  After (*handle)(ArchiveState&);
};

namespace key_char = devices::key_char;
namespace scan_code = devices::scan_code;

// The first row that matches decides.
constexpr KeyRow keyTable[] = {
    {false, key_char::backspace, backspace},
    {false, key_char::enter, endEdit},
    {false, key_char::esc, escape},
    {true, scan_code::f10, listFiles},
    {true, scan_code::up, endEdit},
    {true, scan_code::down, endEdit},
    {true, scan_code::home, home},
    {true, scan_code::end, end},
    {true, scan_code::altN, ignoreKey},
    {true, scan_code::altD, swallowNextKey},
    {true, scan_code::shiftTab, refuseKey},
    {false, key_char::tab, refuseKey},
    {true, scan_code::left, left},
    {true, scan_code::right, right},
    {true, scan_code::del, deleteKey},
    {true, scan_code::insert, ignoreKey},  // the BIOS has toggled its insert state already
};

After dispatch(ArchiveState& s) {
  const bool extended = s.lastKey.size() == 2;
  const int code = static_cast<unsigned char>(s.lastKey[extended ? 1 : 0]);
  for (const KeyRow& row : keyTable)
    if (row.extended == extended && row.code == code) return row.handle(s);
  if (extended) return refuseKey(s);
  typeCharacter(s, s.lastKey);
  return After::nextKey;
}

bool statusChanged(const ArchiveState& s) {
  return s.numLockFlag != s.shownNumLock || s.capsFlag != s.shownCaps ||
         s.insertFlag != s.shownInsert;
}

void placeCursor(ArchiveState& s) { s.console.locate(whole(s.posRow), whole(s.posCol)); }

// One poll and one shift-flag read a pass; the status line only on a change.
void waitForKeyShowingStatus(ArchiveState& s) {
  while (s.lastKey.empty()) {
    s.lastKey = s.console.pollKey();
    readShiftFlags(s);
    if (statusChanged(s)) {
      showKeyStatus(s);
      placeCursor(s);
    }
  }
}

}  // namespace

void editField(ArchiveState& s) {
  s.fieldStartCol = s.posCol;
  s.cursorIndex = 1;
  s.escFlag = 0;
  for (;;) {
    s.lastKey = "";
    placeCursor(s);
    s.console.showCursor(6, 7);
    waitForKeyShowingStatus(s);
    if (dispatch(s) == After::endEdit) break;
  }
  s.console.hideCursor();
}

}  // namespace archive
