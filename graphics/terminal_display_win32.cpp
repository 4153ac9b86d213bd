// The chart in the Windows console, in character cells: with a key to wait
// for it takes a screen buffer of its own (the console's alternate screen),
// drawn with WriteConsoleOutputW, the character and the attribute byte of
// each cell as text video memory has them, and the user's buffer comes
// back after. Without one it is written where the cursor is, as lines of
// coloured text, and stays.
#include <string>
#include <vector>

#include "console_key_win32.h"
#include "terminal_display.h"
#include "terminal_key.h"

namespace graphics {
namespace {

// The attribute byte: foreground in the low nibble, background in the high.
WORD attributeOf(const Cell& cell) {
  const unsigned fg = cell.reverse ? cell.bg : cell.fg;
  const unsigned bg = cell.reverse ? cell.fg : cell.bg;
  return static_cast<WORD>((fg & 15U) | (bg & 15U) << 4);
}

// The console holds one UTF-16 unit a cell; what lies beyond it is shown as '?'.
WCHAR characterOf(const Cell& cell) { return cell.ch <= 0xFFFF ? static_cast<WCHAR>(cell.ch) : L'?'; }

class ConsoleDisplay final : public Display {
 public:
  ConsoleDisplay(HANDLE user, const CONSOLE_SCREEN_BUFFER_INFO& info)
      : user_(user), user_info_(info), full_screen_(stdinIsTerminal()) {
    columns_ = info.srWindow.Right - info.srWindow.Left + 1;
    rows_ = info.srWindow.Bottom - info.srWindow.Top + 1;
    if (!full_screen_) return;
    // The user's buffer by a handle of its own: the standard output handle
    // may follow the active buffer (wine's does), and could not bring the
    // user's back.
    users_buffer_ = CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                OPEN_EXISTING, 0, nullptr);
    chart_ = CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                       CONSOLE_TEXTMODE_BUFFER, nullptr);
    if (chart_ == INVALID_HANDLE_VALUE || users_buffer_ == INVALID_HANDLE_VALUE) {
      if (chart_ != INVALID_HANDLE_VALUE) CloseHandle(chart_);
      if (users_buffer_ != INVALID_HANDLE_VALUE) CloseHandle(users_buffer_);
      chart_ = nullptr;
      users_buffer_ = nullptr;
      full_screen_ = false;
      return;
    }
    // The new buffer as large as the window, so nothing scrolls.
    SetConsoleScreenBufferSize(chart_, COORD{static_cast<SHORT>(columns_), static_cast<SHORT>(rows_)});
    CONSOLE_CURSOR_INFO hidden{1, FALSE};
    SetConsoleCursorInfo(chart_, &hidden);
    SetConsoleActiveScreenBuffer(chart_);
  }
  ~ConsoleDisplay() override {
    if (chart_ == nullptr) return;
    SetConsoleActiveScreenBuffer(users_buffer_);
    CloseHandle(chart_);
    CloseHandle(users_buffer_);
  }
  ConsoleDisplay(const ConsoleDisplay&) = delete;
  ConsoleDisplay& operator=(const ConsoleDisplay&) = delete;

  void present(const Framebuffer&) override {}  // the cells are the picture

  // The box-drawing, block and shade characters of code page 437 are in
  // every console font; the eighth blocks are not.
  CellScreen blankCells() const override {
    return CellScreen(columns_, full_screen_ ? rows_ : rows_ - 1, CellCharacters::console);
  }

  void presentCells(const CellScreen& cells) override {
    if (full_screen_)
      writeCells(cells);
    else
      writeLines(cells);
  }

  bool coversTerminal() const override { return full_screen_; }

  void waitForKey() override {
    if (full_screen_) readConsoleKey();
  }

 private:
  void writeCells(const CellScreen& cells) const {
    std::vector<CHAR_INFO> buffer(static_cast<std::size_t>(cells.columns()) * static_cast<std::size_t>(cells.rows()));
    for (int row = 0; row < cells.rows(); ++row)
      for (int column = 0; column < cells.columns(); ++column) {
        CHAR_INFO& out = buffer[static_cast<std::size_t>(row * cells.columns() + column)];
        out.Char.UnicodeChar = characterOf(cells.at(column, row));
        out.Attributes = attributeOf(cells.at(column, row));
      }
    SMALL_RECT area{0, 0, static_cast<SHORT>(cells.columns() - 1), static_cast<SHORT>(cells.rows() - 1)};
    WriteConsoleOutputW(chart_, buffer.data(), COORD{static_cast<SHORT>(cells.columns()), static_cast<SHORT>(cells.rows())},
                        COORD{0, 0}, &area);
  }

  // Each row a line, each run of one attribute written in it; the user's
  // colours are set again after.
  void writeLines(const CellScreen& cells) const {
    for (int row = 0; row < cells.rows(); ++row) {
      int column = 0;
      while (column < cells.columns()) {
        const WORD attribute = attributeOf(cells.at(column, row));
        std::wstring run;
        for (; column < cells.columns() && attributeOf(cells.at(column, row)) == attribute; ++column)
          run.push_back(characterOf(cells.at(column, row)));
        SetConsoleTextAttribute(user_, attribute);
        DWORD written = 0;
        WriteConsoleW(user_, run.data(), static_cast<DWORD>(run.size()), &written, nullptr);
      }
      SetConsoleTextAttribute(user_, user_info_.wAttributes);
      if (row + 1 < cells.rows()) {
        DWORD written = 0;
        WriteConsoleW(user_, L"\r\n", 2, &written, nullptr);
      }
    }
    DWORD written = 0;
    WriteConsoleW(user_, L"\r\n", 2, &written, nullptr);
  }

  HANDLE user_;
  CONSOLE_SCREEN_BUFFER_INFO user_info_;
  bool full_screen_;
  HANDLE chart_ = nullptr;         // the chart's own buffer while it is shown
  HANDLE users_buffer_ = nullptr;  // the buffer to give back
  int columns_ = 80;
  int rows_ = 25;
};

}  // namespace

std::unique_ptr<Display> openTerminalDisplay(std::string& error) {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!isConsole(output) || GetConsoleScreenBufferInfo(output, &info) == 0) {
    error = "standard output is no console";
    return nullptr;
  }
  std::fflush(stdout);
  return std::make_unique<ConsoleDisplay>(output, info);
}

// The user's buffer comes back as it was; text after the chart starts on
// a blank console at its top-left, as after a mode set on DOS.
std::string terminalClearScreen() {
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (!isConsole(output) || GetConsoleScreenBufferInfo(output, &info) == 0) return {};
  const DWORD cells = static_cast<DWORD>(info.dwSize.X) * static_cast<DWORD>(info.dwSize.Y);
  DWORD done = 0;
  FillConsoleOutputCharacterW(output, L' ', cells, COORD{0, 0}, &done);
  FillConsoleOutputAttribute(output, info.wAttributes, cells, COORD{0, 0}, &done);
  SetConsoleCursorPosition(output, COORD{0, 0});
  return {};
}

}  // namespace graphics
