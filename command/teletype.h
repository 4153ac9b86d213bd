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

  void print(std::string_view text);
  void printLine(std::string_view text = {});
  // Every byte as its glyph, the control codes too: a host's name or a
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

 private:
  int fd_;
  std::optional<terminal::GlyphEncoder> encoder_;
  std::string pending_;
  std::string kept_;
  std::string line_;  // printed since the last line end
  std::string clearScreen_;
};

}  // namespace command
