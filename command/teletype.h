#pragma once
// The interpreter's screen: plain teletype text with CR LF line ends,
// written to a file descriptor (standard output), or only kept when none
// is given, for tests. The text is code page 437; what is written is in the
// locale's character set (glyph_encoder.h), with the terminal's
// line-drawing set when the descriptor is a terminal that has one.
#include <optional>
#include <string>
#include <string_view>

#include "glyph_encoder.h"

namespace command {

class Teletype {
 public:
  explicit Teletype(int fd = -1);
  ~Teletype() { flush(); }
  Teletype(const Teletype&) = delete;
  Teletype& operator=(const Teletype&) = delete;

  // The program's own text, as it is (its line ends act).
  void print(std::string_view text);
  // A line of text that may hold anything (a name, a batch line, a
  // message naming a file) through printGlyphs(), then CR LF.
  void printLine(std::string_view text = {});
  // Every byte as its glyph, the control codes too, but for the tab, which
  // moves to the next tab stop as DOS's console does: a host's name or a
  // file's bytes, in which an escape sequence shows as characters and never
  // acts on the terminal.
  void printGlyphs(std::string_view cp437);
  // Erases the screen in the colours in force and homes the cursor, with
  // the terminal's own sequence (terminfo clear); into a file or a pipe
  // nothing goes.
  void clearScreen();
  void flush();
  // On a terminal: the unfinished last line once more, on a line of its own
  // (after a stop, below what the shell printed meanwhile).
  void showLineAgain();

  // Everything printed, when there is no descriptor.
  const std::string& text() const { return kept_; }

  // For the way out of the program, from a signal handler too
  // (async-signal-safe): the terminal of the last Teletype made on one is
  // switched back from its line-drawing set, in case a write was cut short
  // inside a run of box glyphs.
  static void leaveLineDrawingNow() noexcept;

 private:
  int fd_;
  std::optional<terminal::GlyphEncoder> encoder_;
  std::string pending_;
  std::string kept_;
  std::string line_;  // printed since the last line end
  std::string clearScreen_;
};

}  // namespace command
