#pragma once
// The program-wide state of mlogarch: every shared variable of its routines,
// under the names the routines use, plus the console and DOS services they
// call. Numbers are 32-bit floats holding whole values; the three keyboard
// flags are 16-bit integers; texts are code page 437 byte strings.
#include <array>
#include <cstdint>
#include <string>

#include "dos_services.h"
#include "text_console.h"

namespace archive {

using Number = float;

// The edited cells of a field, entries 1 to 80.
class FieldChars {
 public:
  static constexpr int size = 80;
  std::string& operator[](int entry) { return entries_.at(static_cast<std::size_t>(entry - 1)); }
  const std::string& operator[](int entry) const {
    return entries_.at(static_cast<std::size_t>(entry - 1));
  }

 private:
  std::array<std::string, size> entries_{};
};

struct ArchiveState {
  ArchiveState(console::TextConsole& textConsole, console::DosServices& dosServices)
      : console(textConsole), dos(dosServices) {}

  console::TextConsole& console;
  console::DosServices& dos;

  // Shared screen parameters of the windows, legends and the editor.
  Number posRow = 0;
  Number posCol = 0;
  Number boxHeight = 0;
  Number boxWidth = 0;
  Number textFore = 0;
  Number textBack = 0;
  Number legendBack = 0;
  std::string legendKey;

  // Line editor: parameters, results and its own state.
  Number fieldLen = 0;
  std::string lastKey;
  Number escFlag = 0;
  Number listFilesFlag = 0;
  FieldChars fieldChars;
  Number fieldStartCol = 0;
  Number cursorIndex = 0;
  std::string insertMode;
  std::int16_t insertFlag = 0;
  std::int16_t capsFlag = 0;
  std::int16_t numLockFlag = 0;
  Number shownInsert = 0;
  Number shownCaps = 0;
  Number shownNumLock = 0;

  // Answers and escape flags of the menu and prompts.
  std::string menuChoice;
  std::string driveLetter;
  std::string fileSpec;
  Number backupEscaped = 0;
  Number restoreEscaped = 0;
  Number specEscaped = 0;

  // The error trap's memory of one unknown error number coming back in a
  // row from one operation, so that a lasting fault is shown instead of a
  // silent wait forever.
  int repeatedErrorNumber = 0;
  std::uint64_t repeatedErrorOperation = 0;
  int repeatedErrorCount = 0;
};

// Rounds a whole-valued Number for use as a coordinate, count or colour.
inline int whole(Number value) { return static_cast<int>(value >= 0 ? value + 0.5f : value - 0.5f); }

}  // namespace archive
