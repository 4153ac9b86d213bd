// A small program on the real terminal: a framed box with a one-line field
// that echoes what is typed, until Esc; F5 lends the terminal to `stty` for a
// moment, as a program runs its command interpreter; F8 overflows the stack,
// as a program with a runaway recursion would. The end-to-end tests and the
// echo benchmark drive it through a pseudo-terminal.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <string_view>

#include "error_dispatch.h"
#include "pc_keys.h"
#include "terminal_backend.h"
#include "text_console.h"

namespace {

using devices::Cell;
using console::TextConsole;

constexpr int boxTop = 5, boxLeft = 15, boxBottom = 11, boxRight = 66;
constexpr int fieldRow = 8, fieldCol = 23, fieldLength = 40;
constexpr std::uint8_t boxAttr = 0x1E;    // yellow on blue
constexpr std::uint8_t fieldAttr = 0x70;  // black on white
constexpr std::uint8_t statusAttr = 0x30; // black on cyan
constexpr std::uint8_t blinkAttr = 0x9F;  // blinking bright white on blue

void put(TextConsole& con, int row, int col, std::string_view text, std::uint8_t attr) {
  for (char ch : text) con.video().setCell(row, col++, Cell{static_cast<std::uint8_t>(ch), attr});
}

void drawBox(TextConsole& con) {
  for (int row = boxTop; row <= boxBottom; ++row) {
    std::string line(boxRight - boxLeft + 1, ' ');
    bool edge = row == boxTop || row == boxBottom;
    std::fill(line.begin() + 1, line.end() - 1, edge ? '\xCD' : ' ');
    line.front() = row == boxTop ? '\xC9' : row == boxBottom ? '\xC8' : '\xBA';
    line.back() = row == boxTop ? '\xBB' : row == boxBottom ? '\xBC' : '\xBA';
    put(con, row, boxLeft, line, boxAttr);
  }
  put(con, boxTop, 34, " Console demo ", boxAttr);
  put(con, fieldRow, 17, "Type:", boxAttr);
  put(con, fieldRow, fieldCol, std::string(fieldLength, ' '), fieldAttr);
  put(con, 10, 17, "Esc ends", blinkAttr);
}

volatile bool stackIsEndless = true;

int overflowStack(int depth) {
  volatile char frame[4096];
  frame[0] = static_cast<char>(depth);
  if (!stackIsEndless) return depth;
  return overflowStack(depth + 1) + frame[0];
}

void showKey(TextConsole& con, const devices::Key& key) {
  std::string text = "Key:";
  for (unsigned char c : key) text += ' ' + std::to_string(c);
  text.resize(devices::screenCols, ' ');
  put(con, devices::screenRows, 1, text, statusAttr);
}

void run(TextConsole& con) {
  con.color(7, 1);
  con.cls();
  drawBox(con);
  showKey(con, "");
  int col = fieldCol;
  con.locate(fieldRow, col);
  con.showCursor(6, 7);
  for (;;) {
    devices::Key key = con.pollKey();
    if (key.empty()) continue;
    if (key == "\x1B") return;
    if (key == devices::extendedKey(devices::scan_code::f5)) {
      con.handOverTerminal();
      if (std::system("stty") != 0) std::fputs("stty failed\r\n", stderr);
      con.takeBackTerminal();
      continue;
    }
    if (key == devices::extendedKey(66)) showKey(con, std::to_string(overflowStack(0)));  // F8
    auto ch = static_cast<std::uint8_t>(key[0]);
    if (key.size() == 1 && ch == '\b') {
      if (col > fieldCol) put(con, fieldRow, --col, " ", fieldAttr);
    } else if (key.size() == 1 && ch >= ' ') {
      if (col == fieldCol + fieldLength) {  // full: start again
        put(con, fieldRow, fieldCol, std::string(fieldLength, ' '), fieldAttr);
        col = fieldCol;
      }
      put(con, fieldRow, col++, key, fieldAttr);
    } else {
      showKey(con, key);
    }
    con.locate(fieldRow, col);
  }
}

}  // namespace

int main() {
  try {
    terminal::TerminalBackend terminal;
    console::ErrorDispatch errors;
    console::TextConsole con(terminal.keyboard(), terminal.speaker(), terminal.display(), errors);
    run(con);
    return 0;
  } catch (const std::exception& e) {
    std::fprintf(stderr, "consoledemo: %s\n", e.what());
    return 1;
  }
}
