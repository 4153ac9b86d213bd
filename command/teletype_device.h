#pragma once
// Where the interpreter's teletype text goes on this platform: the
// standard output as a terminal, a console, a file or a pipe. The text is
// code page 437; each device writes it in its own way (a terminal in the
// locale's character set, the Windows console in Unicode).
#include <memory>
#include <string_view>

namespace command {

class TeletypeDevice {
 public:
  virtual ~TeletypeDevice() = default;
  // The program's own text, as it is (its line ends act).
  virtual void text(std::string_view cp437) = 0;
  // Every byte as its glyph, the control codes too, but for the tab,
  // which moves to the next tab stop.
  virtual void glyphs(std::string_view cp437) = 0;
  // Erases the screen in the colours in force and homes the cursor; into a
  // file or a pipe nothing goes.
  virtual void clearScreen() = 0;
  // Writes what is held back.
  virtual void flush() = 0;
  // A terminal or a console that a person reads, not a file or a pipe.
  virtual bool interactive() const = 0;
};

// The process's standard output.
std::unique_ptr<TeletypeDevice> standardOutputTeletype();

// For the way out of the program, from a signal handler too
// (async-signal-safe): the terminal of the last device made on one is
// switched back from its line-drawing set, in case a write was cut short
// inside a run of box glyphs. Nothing where there is no such set.
void leaveLineDrawingNow() noexcept;

}  // namespace command
