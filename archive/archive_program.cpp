#include "archive_program.h"

#include <string>

#include "choice_screens.h"
#include "error_trap.h"
#include "file_spec_prompt.h"
#include "scripts.h"

namespace archive {

namespace {

bool isBackup(const std::string& choice) { return choice == "b" || choice == "B"; }
bool isRestore(const std::string& choice) { return choice == "r" || choice == "R"; }

// From the file-name prompt to the end of a script run. Returns false when
// the user went back to the menu with Esc.
bool fileSpecToRun(ArchiveState& s) {
  for (;;) {
    fileSpecPrompt(s);
    if (s.specEscaped == 1) {
      s.specEscaped = 0;
      return false;
    }
    if (isBackup(s.menuChoice)) {
      backupDrivePrompt(s);
      if (s.backupEscaped == 1) {
        s.backupEscaped = 0;
        continue;
      }
    }
    if (isRestore(s.menuChoice)) {
      restoreDrivePrompt(s);
      if (s.restoreEscaped == 1) {
        s.restoreEscaped = 0;
        continue;
      }
    }
    return true;
  }
}

void mainLoop(ArchiveState& s) {
  do {
    writeBackupScript(s);
    writeRestoreScript(s);
    archiveMenu(s);
  } while (!fileSpecToRun(s));
}

}  // namespace

int runArchive(ArchiveState& s) {
  // First of all, so that every error from here on reaches the trap.
  s.console.errors().install([&s] { return errorTrap(s); });
  try {
    s.console.selectTextMode();
    s.console.color(0, 2, 0);
    mainLoop(s);
  } catch (const console::ProgramEnd&) {
    // Esc at the menu, or the trap gave up: a normal end all the same.
  }
  // The flow has ended, whichever operation it was in: nothing is retried
  // or closed any more, and a script whose close never went through keeps
  // its old contents.
  s.console.errors().uninstall();
  s.dos.discardOpenFiles();
  return 0;
}

}  // namespace archive
