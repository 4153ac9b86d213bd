#pragma once
// The interpreter's screen: plain teletype text with CR LF line ends,
// written to a device (teletype_device.h: the standard output), or only
// kept when none is given, for tests. The text is code page 437.
#include <memory>
#include <string>
#include <string_view>

#include "teletype_device.h"

namespace command {

class Teletype {
 public:
  // Keeps the text (text()).
  Teletype() = default;
  explicit Teletype(std::unique_ptr<TeletypeDevice> device) : device_(std::move(device)) {}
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
  // Erases the screen in the colours in force and homes the cursor; into a
  // file or a pipe nothing goes.
  void clearScreen();
  void flush();
  // On a terminal: the unfinished last line once more, on a line of its own
  // (after a stop, below what the shell printed meanwhile).
  void showLineAgain();

  // Everything printed, when there is no device.
  const std::string& text() const { return kept_; }

 private:
  std::unique_ptr<TeletypeDevice> device_;
  std::string kept_;
  std::string line_;  // printed since the last line end
};

}  // namespace command
