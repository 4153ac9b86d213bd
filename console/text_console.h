#pragma once
// The text console of mlogarch: 80x25 colour text in video memory, with the
// cursor, colours, printing, scrolling, keyboard poll, shift flags and sound
// that the program logic uses. Failing operations raise DOS error numbers
// through the ErrorDispatch, so an installed error trap sees every one.
#include <cstdint>
#include <string_view>

#include "devices.h"
#include "error_dispatch.h"
#include "video_memory.h"

namespace console {

class TextConsole {
 public:
  TextConsole(devices::Keyboard& keyboard, devices::Speaker& speaker, devices::Display& display, ErrorDispatch& errors);

  devices::VideoMemory& video() { return video_; }
  const devices::VideoMemory& video() const { return video_; }
  ErrorDispatch& errors() { return errors_; }

  // Text mode 0. The console is always in it, so the screen is kept.
  void selectTextMode();
  // Row 1-25, column 1-80; anything else raises error 5.
  void locate(int row, int col);
  // Visible cursor with the given scan lines (6 to 7 is the underline).
  void showCursor(int startLine, int stopLine);
  void hideCursor();
  // Text colour 0-31 (16-31 blink), background 0-15 (8-15 show as 0-7),
  // border 0-15; out of range raises error 5. A negative border keeps it.
  void color(int fore, int back, int border = -1);
  // Prints the text at the cursor and ends the line. A text too long for
  // the rest of the line starts on a new line unless the cursor is in
  // column 1. Ending a line on row 24 or 25 scrolls rows 1-24 up in the
  // current colours and leaves the cursor on row 24.
  void printLine(std::string_view text);
  // Rows 1-24 blank in the current colours, cursor home; row 25 is kept.
  void cls();

  // "" at once when no key is ready, else one character, or NUL and scan code.
  devices::Key pollKey();
  std::uint8_t readShiftFlags();
  void beep();
  void tone(double hertz, double ticks);

  // Shows what changed; the poll does this by itself before it waits.
  void present();
  // Around a child program that takes over the terminal. The screen is
  // drawn again when something is next shown, not at once: a program that
  // ends after the child ends on the child's screen.
  void handOverTerminal();
  void takeBackTerminal();
  // The descriptor the child writes its output and errors to (-1: ours).
  int childOutput() const { return display_.childOutput(); }
  std::string childCommandLine(std::string_view cp437) const { return display_.childCommandLine(cp437); }

  int row() const { return cursor_.row; }
  int col() const { return cursor_.col; }
  const devices::CursorState& cursor() const { return cursor_; }
  std::uint8_t attribute() const { return attribute_; }
  int foreground() const { return fore_; }
  int background() const { return back_; }
  int border() const { return border_; }

 private:
  void newLine();
  void scrollUp();
  void put(std::uint8_t ch);

  devices::Keyboard& keyboard_;
  devices::Speaker& speaker_;
  devices::Display& display_;
  ErrorDispatch& errors_;
  devices::VideoMemory video_;
  devices::CursorState cursor_;
  int fore_ = 7, back_ = 0, border_ = 0;
  std::uint8_t attribute_ = 0x07;
  std::uint64_t shownGeneration_ = ~0ull;
  devices::CursorState shownCursor_{};
  int shownBorder_ = -1;
};

}  // namespace console
