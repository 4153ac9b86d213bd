/*
 * Sends text to the device, or appends it to kept_ when there is none, while line_ tracks what
 * follows the last newline so that showLineAgain() can repeat an unfinished line.
 */
#include "teletype.h"

namespace command {

namespace {
// Kept text (no device) records a clear as ECMA-48's.
constexpr std::string_view keptClear = "\x1b[2J\x1b[H";
}  // namespace

void Teletype::print(std::string_view text) {
  // After "ab\r\ncd" line_ holds "cd"; text without a newline extends it.
  if (std::size_t end = text.rfind('\n'); end != std::string_view::npos)
    line_ = text.substr(end + 1);
  else
    line_ += text;
  if (!device_) {
    kept_ += text;
    return;
  }
  device_->text(text);
}

void Teletype::printGlyphs(std::string_view cp437) {
  for (char c : cp437) line_ += (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == '\x7f' ? '?' : c;  // shown again as text
  if (!device_) {
    kept_ += cp437;
    return;
  }
  device_->glyphs(cp437);
}

void Teletype::printLine(std::string_view text) {
  printGlyphs(text);
  print("\r\n");
}

void Teletype::clearScreen() {
  if (device_)
    device_->clearScreen();
  else
    kept_ += keptClear;
  line_.clear();
}

void Teletype::flush() {
  if (device_) device_->flush();
}

void Teletype::showLineAgain() {
  if (!device_ || !device_->interactive()) return;
  // A copy, because printing the line end empties line_ before the text goes out again.
  const std::string again = line_;
  print("\r\n");
  print(again);
  flush();
}

}  // namespace command
