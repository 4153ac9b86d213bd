#include "teletype.h"

#include <unistd.h>

#include <cstdint>

#include "terminal_charset.h"
#include "terminal_description.h"
#include "tty.h"

namespace command {

namespace {

// The terminal on `fd` as terminfo describes it (line drawing, clear);
// none for a file, a pipe or a terminal unknown to terminfo, which get no
// sequence at all (a teletype needs no cursor addressing).
terminal::TerminalCapabilities describedTerminal(int fd) {
  terminal::TerminalCapabilities none;
  none.clearScreen.clear();
  if (!::isatty(fd)) return none;
  try {
    return terminal::processCapabilities();
  } catch (const terminal::UnusableTerminal&) {
    return none;
  }
}

// Kept text (no descriptor) records a clear as ECMA-48's.
constexpr std::string_view keptClear = "\x1b[2J\x1b[H";

}  // namespace

Teletype::Teletype(int fd) : fd_(fd), clearScreen_(keptClear) {
  if (fd_ < 0) return;
  const terminal::TerminalCapabilities caps = describedTerminal(fd_);
  encoder_.emplace(terminal::TerminalCharset::fromLocale(), caps.lineDrawing);
  clearScreen_ = caps.clearScreen;
}

void Teletype::print(std::string_view text) {
  if (std::size_t end = text.rfind('\n'); end != std::string_view::npos)
    line_ = text.substr(end + 1);
  else
    line_ += text;
  if (fd_ < 0) {
    kept_ += text;
    return;
  }
  pending_ += encoder_->text(text);
  if (pending_.size() >= 4096) flush();
}

void Teletype::printGlyphs(std::string_view cp437) {
  for (char c : cp437) line_ += static_cast<unsigned char>(c) < 0x20 || c == '\x7f' ? '?' : c;  // shown again as text
  if (fd_ < 0) {
    kept_ += cp437;
    return;
  }
  bool drawingLines = false;
  for (char c : cp437) encoder_->append(pending_, static_cast<std::uint8_t>(c), drawingLines);
  encoder_->endLines(pending_, drawingLines);
  if (pending_.size() >= 4096) flush();
}

void Teletype::printLine(std::string_view text) {
  print(text);
  print("\r\n");
}

void Teletype::clearScreen() {
  print(clearScreen_);
  line_.clear();
}

void Teletype::flush() {
  if (fd_ >= 0) terminal::writeAll(fd_, pending_);  // else nowhere left to show it
  pending_.clear();
}

void Teletype::showLineAgain() {
  if (fd_ < 0 || !::isatty(fd_)) return;
  const std::string again = line_;
  print("\r\n");
  print(again);
  flush();
}

}  // namespace command
