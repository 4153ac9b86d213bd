#include "error_trap.h"

#include <array>
#include <cstdint>
#include <string>

#include "framed_window.h"
#include "key_wait.h"
#include "pc_keys.h"
#include "print_at.h"

namespace archive {

namespace {

using console::Resume;
namespace dos_error = console::dos_error;

struct Place {
  int row;
  int col;
};

constexpr Place printerWindow{9, 18};
constexpr Place diskWindow{7, 15};
constexpr Place printerMessage{11, 22};
constexpr Place diskMessage{9, 23};

struct KnownError {
  int number;
  Place window;
  Place message;
  const char* text;
  Resume then;
};

constexpr std::array knownErrors{
    KnownError{dos_error::deviceFault, printerWindow, printerMessage, "Turn Printer ON !",
               Resume::retry},
    KnownError{dos_error::outOfPaper, printerWindow, printerMessage, "Out of Paper !",
               Resume::retry},
    KnownError{dos_error::deviceIoError, diskWindow, diskMessage, "Diskette not formatted !",
               Resume::end},
    KnownError{dos_error::diskNotReady, diskWindow, diskMessage, "Disk Drive not ready !",
               Resume::retry},
};

// An unknown error that comes back this often in a row has a lasting cause:
// its number is shown so that the user knows why nothing moves on.
constexpr int shownAfterRepeats = 3;
const std::string escKey{devices::key_char::esc};

void drawMessageWindow(ArchiveState& s, Place window) {
  s.posRow = static_cast<Number>(window.row);
  s.posCol = static_cast<Number>(window.col);
  s.boxHeight = 4;
  s.boxWidth = 35;
  s.textFore = 11;
  s.textBack = 4;
  drawFramedWindow(s);
  s.console.color(11, 4, 0);
}

void printAt(ArchiveState& s, Place place, const std::string& text) {
  printAt(s, place.row, place.col, text);
}

void keyWait(ArchiveState& s) {
  s.lastKey = "";
  s.lastKey = waitForKey(s);
}

// A number outside the table: a silent wait and a retry, as long as the
// cause may go away; Esc gives up, and a cause that stays gets shown.
Resume unknownError(ArchiveState& s, int number) {
  const std::uint64_t operation = s.console.errors().currentOperation();
  if (number == s.repeatedErrorNumber && operation == s.repeatedErrorOperation) {
    ++s.repeatedErrorCount;
  } else {
    s.repeatedErrorNumber = number;
    s.repeatedErrorOperation = operation;
    s.repeatedErrorCount = 1;
  }
  if (s.repeatedErrorCount >= shownAfterRepeats) {
    drawMessageWindow(s, diskWindow);
    printAt(s, diskMessage, "DOS error " + std::to_string(number) + " !");
    printAt(s, {diskMessage.row + 1, diskMessage.col}, "Esc ends, a key retries");
  }
  keyWait(s);
  return s.lastKey == escKey ? Resume::end : Resume::retry;
}

}  // namespace

Resume errorTrap(ArchiveState& s) {
  const int number = s.console.errors().currentError();
  for (const KnownError& known : knownErrors) {
    if (known.number != number) continue;
    s.repeatedErrorNumber = 0;
    drawMessageWindow(s, known.window);
    printAt(s, known.message, known.text);
    keyWait(s);
    // Esc gives up a retry: a drive letter with no folder behind it stays
    // not ready for the whole run, and the user must have a way out.
    if (known.then == Resume::retry && s.lastKey == escKey) return Resume::end;
    return known.then;
  }
  // A missing file, and a screen image too short for its header, let the
  // flow go on as if the step had been done: retrying could never help.
  if (number == dos_error::fileNotFound || number == dos_error::badFileMode) {
    s.repeatedErrorNumber = 0;
    return Resume::next;
  }
  return unknownError(s, number);
}

}  // namespace archive
