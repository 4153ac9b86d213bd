// The standard output on Windows: a console gets the code page 437 text in
// Unicode through WriteConsoleW, whatever its code page; a file or a pipe
// gets the bytes a UTF-8 terminal gets on Linux (each glyph in UTF-8, the
// control codes of the program's own text as they are).
#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <string>

#include "code_page_437.h"
#include "teletype_device.h"

namespace command {

namespace {

class ConsoleTeletype : public TeletypeDevice {
 public:
  explicit ConsoleTeletype(HANDLE output) : output_(output) {}
  void text(std::string_view cp437) override {
    for (char c : cp437) {
      const auto code = static_cast<std::uint8_t>(c);
      pending_ += code < 0x80 ? static_cast<wchar_t>(code) : static_cast<wchar_t>(codepage::cp437ToUnicode(code));
    }
    flushWhenFull();
  }
  void glyphs(std::string_view cp437) override {
    // Code page 437's glyphs are all in the Basic Multilingual Plane.
    for (char c : cp437)
      pending_ += c == '\t' ? L'\t' : static_cast<wchar_t>(codepage::cp437ToUnicode(static_cast<std::uint8_t>(c)));
    flushWhenFull();
  }
  void clearScreen() override;
  void flush() override;
  bool interactive() const override { return true; }

 private:
  void flushWhenFull() {
    if (pending_.size() >= 4096) flush();
  }

  HANDLE output_;
  std::wstring pending_;
};

// As CLS leaves the console: the whole buffer blank in the colours in
// force, the cursor in its top left corner.
void ConsoleTeletype::clearScreen() {
  flush();
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!::GetConsoleScreenBufferInfo(output_, &info)) return;
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD done = 0;
  ::FillConsoleOutputCharacterW(output_, L' ', cells, COORD{0, 0}, &done);
  ::FillConsoleOutputAttribute(output_, info.wAttributes, cells, COORD{0, 0}, &done);
  ::SetConsoleCursorPosition(output_, COORD{0, 0});
}

void ConsoleTeletype::flush() {
  const wchar_t* at = pending_.data();
  for (std::size_t left = pending_.size(); left > 0;) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(left, 8192));
    if (!::WriteConsoleW(output_, at, chunk, &written, nullptr) || written == 0) break;  // nowhere left to show it
    at += written;
    left -= written;
  }
  pending_.clear();
}

class StreamTeletype : public TeletypeDevice {
 public:
  explicit StreamTeletype(HANDLE output) : output_(output) {}
  void text(std::string_view cp437) override {
    pending_ += codepage::cp437ToUtf8(cp437);
    flushWhenFull();
  }
  void glyphs(std::string_view cp437) override {
    for (char c : cp437) {
      if (c == '\t')
        pending_ += c;
      else
        codepage::appendUtf8(pending_, codepage::cp437ToUnicode(static_cast<std::uint8_t>(c)));
    }
    flushWhenFull();
  }
  void clearScreen() override {}
  void flush() override;
  bool interactive() const override { return false; }

 private:
  void flushWhenFull() {
    if (pending_.size() >= 4096) flush();
  }

  HANDLE output_;
  std::string pending_;
};

void StreamTeletype::flush() {
  const char* at = pending_.data();
  for (std::size_t left = pending_.size(); left > 0 && output_ != nullptr && output_ != INVALID_HANDLE_VALUE;) {
    DWORD written = 0;
    const auto chunk = static_cast<DWORD>(std::min<std::size_t>(left, 1 << 20));
    // A reader that has gone (ERROR_NO_DATA) ends the writing, not the program.
    if (!::WriteFile(output_, at, chunk, &written, nullptr) || written == 0) break;
    at += written;
    left -= written;
  }
  pending_.clear();
}

}  // namespace

std::unique_ptr<TeletypeDevice> standardOutputTeletype() {
  HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (output != nullptr && output != INVALID_HANDLE_VALUE && ::GetConsoleMode(output, &mode))
    return std::make_unique<ConsoleTeletype>(output);
  return std::make_unique<StreamTeletype>(output);
}

// The console has no line-drawing set to leave.
void leaveLineDrawingNow() noexcept {}

}  // namespace command
