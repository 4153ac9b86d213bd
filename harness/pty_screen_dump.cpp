// Shows a program's screen as the terminal shows it once a text stands at
// its place (code page 437), for the Windows build's end-to-end tests to compare theirs
// with cell for cell:
//
//     pty_screen_dump FOLDER ROW COL TEXT PROGRAM [NAME=VALUE...]
//
// runs PROGRAM in FOLDER in an 80x25 pseudo-terminal (with the environment
// changes given), waits until row ROW holds TEXT from column COL on and the
// program has been quiet a moment, and writes the screen to standard
// output: 25 lines of 80 cells, each "-" where the cell is as the fresh
// terminal showed it, else "CODEPOINT.FORE.BACK" (the code point in hex,
// the colours 0-15 of the VGA palette, FORE plus 16 when blinking); then
// "cursor ROW COL VISIBLE". Exit status 1, and nothing written, when the
// text does not come within 10 seconds; the program ends with this one.
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "pty_screen.h"

namespace {

using namespace std::chrono_literals;

std::string cellText(const mlogtest::ScreenCell& cell, const mlogtest::ScreenCell& fresh) {
  if (cell.codepoint == fresh.codepoint && cell.fgIndex() == fresh.fgIndex() && cell.bgIndex() == fresh.bgIndex() &&
      cell.blink == fresh.blink)
    return "-";
  char text[32];
  std::snprintf(text, sizeof text, "%X.%d.%d", static_cast<unsigned>(cell.codepoint),
                cell.fgIndex() + (cell.blink ? 16 : 0), cell.bgIndex());
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 6) {
    std::fprintf(stderr, "usage: pty_screen_dump FOLDER ROW COL TEXT PROGRAM [NAME=VALUE...]\n");
    return 2;
  }
  const int row = std::stoi(argv[2]);
  const std::size_t col = std::stoul(argv[3]);
  const std::string text = argv[4];
  mlogtest::PtyOptions options{.argv = {argv[5]}, .workingDir = argv[1]};
  for (int i = 6; i < argc; ++i) {
    const std::string assignment = argv[i];
    const std::size_t equals = assignment.find('=');
    if (equals == std::string::npos) {
      std::fprintf(stderr, "pty_screen_dump: %s is no NAME=VALUE\n", argv[i]);
      return 2;
    }
    options.env[assignment.substr(0, equals)] = assignment.substr(equals + 1);
  }
  mlogtest::PtyScreen app(options);
  const bool shown = app.waitUntil(
      [&] { return app.rowCp437(row).compare(col - 1, text.size(), text) == 0; }, 10s);
  if (!shown) {
    std::fprintf(stderr, "pty_screen_dump: no \"%s\" at row %d, column %zu; the screen:\n", text.c_str(), row, col);
    for (int r = 1; r <= 25; ++r) std::fprintf(stderr, "%s\n", app.rowText(r).c_str());
    return 1;
  }
  app.waitForQuiet(300ms, 5s);
  const mlogtest::VtScreen freshTerminal(1, 1);
  const mlogtest::ScreenCell fresh = freshTerminal.cell(1, 1);
  std::string out;
  for (int r = 1; r <= 25; ++r) {
    for (int c = 1; c <= 80; ++c) out += (c > 1 ? " " : "") + cellText(app.cell(r, c), fresh);
    out += '\n';
  }
  const mlogtest::CursorInfo cursor = app.cursor();
  out += "cursor " + std::to_string(cursor.row) + " " + std::to_string(cursor.col) + " " +
         std::to_string(cursor.visible ? 1 : 0) + "\n";
  return std::fwrite(out.data(), 1, out.size(), stdout) == out.size() && std::fflush(stdout) == 0 ? 0 : 1;
}
