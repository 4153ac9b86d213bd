// The standard output as a terminal, a file or a pipe: the text in the
// locale's character set (glyph_encoder.h), with the terminal's
// line-drawing set when it is a terminal that has one.
#include "teletype_device.h"

#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <string>

#include "glyph_encoder.h"
#include "terminal_charset.h"
#include "terminal_description.h"
#include "write_all.h"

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

class TerminalTeletype : public TeletypeDevice {
 public:
  TerminalTeletype(int fd, const terminal::TerminalCapabilities& caps);
  void text(std::string_view cp437) override;
  void glyphs(std::string_view cp437) override;
  void clearScreen() override { text(clearScreen_); }
  void flush() override;
  bool interactive() const override { return ::isatty(fd_) != 0; }

 private:
  void flushWhenFull() {
    if (pending_.size() >= 4096) flush();
  }

  int fd_;
  terminal::GlyphEncoder encoder_;
  std::string clearScreen_;
  std::string pending_;
};

TerminalTeletype::TerminalTeletype(int fd, const terminal::TerminalCapabilities& caps)
    : fd_(fd), encoder_(terminal::TerminalCharset::fromLocale(), caps.lineDrawing), clearScreen_(caps.clearScreen) {
  const std::string leave = encoder_.linesOff();
  if (!leave.empty() && leave.size() <= sizeof lineDrawingExit.leave) {
    lineDrawingExit.fd = -1;
    std::memcpy(lineDrawingExit.leave, leave.data(), leave.size());
    lineDrawingExit.length = leave.size();
    lineDrawingExit.fd = fd_;
  }
}

void TerminalTeletype::text(std::string_view cp437) {
  pending_ += encoder_.text(cp437);
  flushWhenFull();
}

void TerminalTeletype::glyphs(std::string_view cp437) {
  bool drawingLines = false, enabled = false;
  for (char c : cp437) {
    const auto code = static_cast<std::uint8_t>(c);
    if (c == '\t') {
      encoder_.endLines(pending_, drawingLines);
      pending_ += c;
      continue;
    }
    const std::size_t at = pending_.size();
    const bool before = drawingLines;
    encoder_.append(pending_, code, drawingLines);
    if (drawingLines && !before && !enabled) {
      pending_.insert(at, encoder_.enableLines());  // GNU screen's SO needs its G1 designated first
      enabled = true;
    }
  }
  encoder_.endLines(pending_, drawingLines);
  flushWhenFull();
}

void TerminalTeletype::flush() {
  terminal::writeAll(fd_, pending_);  // else nowhere left to show it
  pending_.clear();
}

}  // namespace

std::unique_ptr<TeletypeDevice> standardOutputTeletype() {
  return std::make_unique<TerminalTeletype>(STDOUT_FILENO, describedTerminal(STDOUT_FILENO));
}

void leaveLineDrawingNow() noexcept {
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

}  // namespace command
