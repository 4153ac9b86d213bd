/*
 * Keeps an 80x25 text screen in video memory and a cursor beside it, and passes them to the
 * display only when something differs from what was last shown. Printing goes through put(),
 * newLine() and scrollUp(), which change memory alone; present() makes the result visible, and key
 * polls, sounds and the hand-over to a child call it first. Argument checks run inside
 * errors_.run(), so the installed trap can retry or skip them.
 */
#include "text_console.h"

namespace console {

using devices::Key;
using devices::Keyboard;
using devices::Speaker;
using devices::Display;
using devices::Cell;
using devices::screenRows;
using devices::screenCols;

namespace {
constexpr int scrollBottom = 24;  // rows 1-24 scroll; row 25 stays
}

TextConsole::TextConsole(Keyboard& keyboard, Speaker& speaker, Display& display,
                         ErrorDispatch& errors)
    : keyboard_(keyboard), speaker_(speaker), display_(display), errors_(errors) {}

void TextConsole::selectTextMode() {}

void TextConsole::locate(int row, int col) {
  errors_.run([&] {
    // Checked before either field changes, so a refused position leaves the cursor where it was if
    // the trap answers `next`.
    if (row < 1 || row > screenRows || col < 1 || col > screenCols)
      throw DosError(dos_error::illegalFunctionCall);
    cursor_.row = row;
    cursor_.col = col;
  });
}

void TextConsole::showCursor(int startLine, int stopLine) {
  errors_.run([&] {
    if (startLine < 0 || startLine > 31 || stopLine < 0 || stopLine > 31)
      throw DosError(dos_error::illegalFunctionCall);
    cursor_.visible = true;
    cursor_.startLine = startLine;
    cursor_.stopLine = stopLine;
  });
}

void TextConsole::hideCursor() { cursor_.visible = false; }

void TextConsole::color(int fore, int back, int border) {
  errors_.run([&] {
    if (fore < 0 || fore > 31 || back < 0 || back > 15 || border > 15)
      throw DosError(dos_error::illegalFunctionCall);
    fore_ = fore;
    back_ = back;
    if (border >= 0) border_ = border;
    // The blink bit comes from colours 16-31, and background bit 3 is dropped: fore 17 and back 9
    // give 0x01 | 0x10 | 0x80 = 0x91.
    attribute_ = static_cast<std::uint8_t>((fore & 0x0F) | ((back & 0x07) << 4) |
                                           (fore >= 16 ? 0x80 : 0));
  });
}

void TextConsole::put(std::uint8_t ch) {
  video_.setCell(cursor_.row, cursor_.col, Cell{ch, attribute_});
}

void TextConsole::scrollUp() {
  auto& bytes = video_.bytes();
  const std::size_t rowBytes = screenCols * 2;
  // Copying upwards in memory is safe although the ranges overlap, since each byte is read before
  // its own place is overwritten.
  for (std::size_t at = 0; at < rowBytes * (scrollBottom - 1); ++at) bytes[at] = bytes[at + rowBytes];
  for (int col = 1; col <= screenCols; ++col) video_.setCell(scrollBottom, col, Cell{' ', attribute_});
  // The loop above wrote through bytes(), which neither marks cells as written nor bumps the
  // generation.
  video_.touch(0, rowBytes * scrollBottom);
}

void TextConsole::newLine() {
  cursor_.col = 1;
  // Row 25 also lands here, so ending a line there scrolls rows 1-24 and moves the cursor up to
  // row 24.
  if (cursor_.row >= scrollBottom) {
    scrollUp();
    cursor_.row = scrollBottom;
  } else {
    ++cursor_.row;
  }
}

void TextConsole::printLine(std::string_view text) {
  // At column 71 ten cells are left: ten characters stay on the line, eleven start a new one.
  if (cursor_.col != 1 && static_cast<int>(text.size()) > screenCols - cursor_.col + 1) newLine();
  for (std::size_t i = 0; i < text.size(); ++i) {
    // Wrapping waits for the next character, so column 81 can stand for a full line; exactly 80
    // characters from column 1 thus end with one line break, not two.
    if (cursor_.col > screenCols) newLine();
    put(static_cast<std::uint8_t>(text[i]));
    ++cursor_.col;
  }
  newLine();
}

void TextConsole::cls() {
  for (int row = 1; row <= scrollBottom; ++row)
    for (int col = 1; col <= screenCols; ++col) video_.setCell(row, col, Cell{' ', attribute_});
  cursor_.row = 1;
  cursor_.col = 1;
}

void TextConsole::present() {
  if (video_.generation() == shownGeneration_ && cursor_ == shownCursor_ && border_ == shownBorder_)
    return;
  display_.show(video_, cursor_, border_);
  shownGeneration_ = video_.generation();
  shownCursor_ = cursor_;
  shownBorder_ = border_;
}

Key TextConsole::pollKey() {
  present();
  return keyboard_.poll();
}

std::uint8_t TextConsole::readShiftFlags() { return keyboard_.shiftFlags(); }

void TextConsole::beep() {
  present();
  speaker_.beep();
}

void TextConsole::tone(double hertz, double ticks) {
  errors_.run([&] {
    if (hertz < 37 || hertz > 32767 || ticks < 0 || ticks > 65535)
      throw DosError(dos_error::illegalFunctionCall);
    present();
    speaker_.tone(hertz, ticks);
  });
}

void TextConsole::handOverTerminal() {
  present();
  display_.handOver(attribute_);
}

void TextConsole::takeBackTerminal() {
  display_.takeBack();
  // A value the generation counter does not reach in practice, so the next present() draws even if
  // memory is unchanged.
  shownGeneration_ = ~0ull;  // the child drew over the screen
}

}  // namespace console
