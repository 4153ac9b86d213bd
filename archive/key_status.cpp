/*
 * Turns the BIOS shift flags into three 0 or 1 values and shows them on the status row. The shown
 * copies let the editor redraw only on a change, and insertMode is updated along with the display.
 */
#include "key_status.h"

#include <string>

namespace archive {

namespace {

constexpr int statusRow = 20;

// offLength equals the label's length, so the double line covers it completely.
void showItem(ArchiveState& s, int col, bool on, const char* text, std::size_t offLength) {
  s.console.locate(statusRow, col);
  s.console.color(0, 7);
  s.console.printLine(on ? std::string(text) : std::string(offLength, static_cast<char>(205)));
  s.console.color(whole(s.textFore), whole(s.textBack));
}

}  // namespace

void showKeyStatus(ArchiveState& s) {
  s.shownCaps = s.capsFlag;
  showItem(s, 64, s.capsFlag == 1, "[Caps]", 6);
  s.shownNumLock = s.numLockFlag;
  showItem(s, 58, s.numLockFlag == 1, "[NumL]", 6);
  s.shownInsert = s.insertFlag;
  showItem(s, 70, s.insertFlag == 1, "[Ins]", 5);
  s.insertMode = s.insertFlag == 1 ? "on" : "off";
}

void readShiftFlags(ArchiveState& s) {
  // Example: 160 is 128 + 32, so insert and Num Lock are 1 and Caps is 0.
  const std::uint8_t b = s.console.readShiftFlags();
  s.insertFlag = static_cast<std::int16_t>(b / 128);
  s.capsFlag = static_cast<std::int16_t>((b & 64) / 64);
  s.numLockFlag = static_cast<std::int16_t>((b & 32) / 32);
}

}  // namespace archive
