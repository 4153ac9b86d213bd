#include "teletype.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>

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

// leaveLineDrawingNow(): where and what, set before any box glyph is written.
struct LineDrawingExit {
  std::atomic<int> fd{-1};
  char leave[64]{};
  std::size_t length = 0;
};
LineDrawingExit lineDrawingExit;

// Kept text (no descriptor) records a clear as ECMA-48's.
constexpr std::string_view keptClear = "\x1b[2J\x1b[H";

}  // namespace

Teletype::Teletype(int fd) : fd_(fd), clearScreen_(keptClear) {
  if (fd_ < 0) return;
  const terminal::TerminalCapabilities caps = describedTerminal(fd_);
  encoder_.emplace(terminal::TerminalCharset::fromLocale(), caps.lineDrawing);
  clearScreen_ = caps.clearScreen;
  const std::string leave = encoder_->linesOff();
  if (!leave.empty() && leave.size() <= sizeof lineDrawingExit.leave) {
    lineDrawingExit.fd = -1;
    std::memcpy(lineDrawingExit.leave, leave.data(), leave.size());
    lineDrawingExit.length = leave.size();
    lineDrawingExit.fd = fd_;
  }
}

void Teletype::leaveLineDrawingNow() noexcept {
  int fd = lineDrawingExit.fd;
  if (fd < 0) return;
  const char* at = lineDrawingExit.leave;
  for (std::size_t left = lineDrawingExit.length; left > 0;) {
    ssize_t n = ::write(fd, at, left);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    at += n;
    left -= static_cast<std::size_t>(n);
  }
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
  for (char c : cp437) line_ += (static_cast<unsigned char>(c) < 0x20 && c != '\t') || c == '\x7f' ? '?' : c;  // shown again as text
  if (fd_ < 0) {
    kept_ += cp437;
    return;
  }
  bool drawingLines = false, enabled = false;
  for (char c : cp437) {
    const auto code = static_cast<std::uint8_t>(c);
    if (c == '\t') {
      encoder_->endLines(pending_, drawingLines);
      pending_ += c;
      continue;
    }
    const std::size_t at = pending_.size();
    const bool before = drawingLines;
    encoder_->append(pending_, code, drawingLines);
    if (drawingLines && !before && !enabled) {
      pending_.insert(at, encoder_->enableLines());  // GNU screen's SO needs its G1 designated first
      enabled = true;
    }
  }
  encoder_->endLines(pending_, drawingLines);
  if (pending_.size() >= 4096) flush();
}

void Teletype::printLine(std::string_view text) {
  printGlyphs(text);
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
