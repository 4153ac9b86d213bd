/*
 * Asks which files to back up or restore and leaves the answer in fileSpec. Each pass redraws the
 * screen and runs editField; F10 lists the data folder and starts over, while Esc returns with
 * specEscaped set for the caller to clear.
 */
#include "file_spec_prompt.h"

#include <string>

#include "key_wait.h"
#include "field_text.h"
#include "line_editor.h"
#include "print_at.h"
#include "prompt_window.h"

namespace archive {

namespace {

void drawFileSpecScreen(ArchiveState& s) {
  drawPromptWindow(s);
  printAt(s, 5, 23, "Enter DOS file name(s) to backup");
  printAt(s, 6, 23, "or restore. DOS wildcards allowed");
  printAt(s, 7, 23, "FILENAME.EXT");
  drawLegendWithText(s, 4, "Esc", 11, " to EXIT ");
  drawLegendWithText(s, 21, "F10", 28, " to LIST FILES ");

  // The field, right under the FILENAME.EXT pattern.
  s.textFore = 7;
  s.textBack = 1;
  s.console.color(7, 1, 0);
  printAt(s, 8, 23, std::string(12, ' '));
}

}  // namespace

void fileSpecPrompt(ArchiveState& s) {
  for (;;) {
    drawFileSpecScreen(s);
    s.fieldLen = 12;
    // Set again on every pass: drawing the legends advances posRow, and the editor moves posCol.
    s.posRow = 8;
    s.posCol = 23;
    editField(s);
    s.textFore = 0;
    s.textBack = 2;
    s.console.color(0, 2, 0);

    // Esc is tested before F10; after either, fieldChars keep what was typed.
    if (s.escFlag == 1) {
      reloadMainScreen(s);
      s.specEscaped = 1;
      return;
    }
    if (s.listFilesFlag == 1) {
      // editField sets this flag but does not reset it; left at 1, the next Enter would open the
      // list again.
      s.listFilesFlag = 0;
      listDataFiles(s);
      reloadMainScreen(s);
      continue;
    }
    collectFieldText(s);
    s.fileSpec = s.lastKey;
    clearFieldChars(s);
    reloadMainScreen(s);
    return;
  }
}

void listDataFiles(ArchiveState& s) {
  s.console.color(7, 1, 0);
  s.console.cls();
  s.dos.listDirectory("MNTDATA\\*.*");
  waitForKey(s);
}

void reloadMainScreen(ArchiveState& s) {
  s.dos.setLoadSegment(devices::colourTextSegment);
  // When this file is missing, errorTrap lets the flow go on without it.
  s.dos.loadScreenImage("mlogmain.scc", 0);
  s.console.color(0, 7);  // the border stays as it is
}

}  // namespace archive
