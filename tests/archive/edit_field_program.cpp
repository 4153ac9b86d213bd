// One field in a framed window on the real terminal, for the end-to-end
// editor test: the prompt window with its Esc legend, a ten-cell field on
// row 6, and after the edit the collected text on row 12 until a key.
#include <exception>
#include <iostream>
#include <string>

#include "archive_state.h"
#include "dos_services.h"
#include "error_dispatch.h"
#include "field_text.h"
#include "key_wait.h"
#include "line_editor.h"
#include "prompt_window.h"
#include "terminal_backend.h"
#include "text_console.h"

namespace {

void drawScreen(archive::ArchiveState& s) {
  archive::drawPromptWindow(s);
  archive::drawLegendWithText(s, 4, "Esc", 12, " to EXIT ");
  s.console.color(0, 11);
  s.console.locate(6, 20);
  s.console.printLine("Name:");
}

int run(terminal::TerminalBackend& terminal) {
  console::ErrorDispatch errors;
  console::TextConsole con(terminal.keyboard(), terminal.speaker(), terminal.display(), errors);
  console::DosServices dos(con);
  archive::ArchiveState s(con, dos);
  con.color(0, 2, 0);
  con.cls();
  drawScreen(s);
  s.fieldLen = 10;
  s.posRow = 6;
  s.posCol = 26;
  archive::editField(s);
  const std::string how = s.escFlag == 1 ? "Esc" : s.lastKey == "\r" ? "Enter" : "Other key";
  archive::collectFieldText(s);
  con.color(0, 11);
  con.locate(12, 20);
  con.printLine(how + ": [" + s.lastKey + "]");
  archive::waitForKey(s);
  return 0;
}

}  // namespace

int main() {
  try {
    terminal::TerminalBackend terminal;
    return run(terminal);
  } catch (const std::exception& e) {
    std::cerr << "edit_field_program: " << e.what() << '\n';
    return 1;
  }
}
