#pragma once
// An ArchiveState over the test backend: scripted keys in; video memory,
// cursor and sounds out. Plain struct, so a table-driven test can make a
// fresh one per case.
#include <cstdint>
#include <string>
#include <vector>

#include "archive_state.h"
#include "dos_services.h"
#include "test_backend.h"
#include "text_console.h"

namespace archive::testing {

// Records where and how the cursor stood at every poll: what the user sees
// while a routine waits for a key.
class WatchedKeyboard : public console::ScriptedKeyboard {
 public:
  console::Key poll() override {
    if (console_ != nullptr) cursorAtPolls.push_back(console_->cursor());
    return ScriptedKeyboard::poll();
  }
  void watch(const console::TextConsole& con) { console_ = &con; }
  std::vector<console::CursorState> cursorAtPolls;

 private:
  const console::TextConsole* console_ = nullptr;
};

struct ArchiveFixture {
  ArchiveFixture() { keyboard.watch(con); }
  ArchiveFixture(const ArchiveFixture&) = delete;
  ArchiveFixture& operator=(const ArchiveFixture&) = delete;

  WatchedKeyboard keyboard;
  console::RecordingSpeaker speaker;
  console::NullDisplay display;
  console::ErrorDispatch errors;
  console::TextConsole con{keyboard, speaker, display, errors};
  console::DosServices dos{con};
  ArchiveState state{con, dos};

  console::Cell cell(int row, int col) const { return con.video().cell(row, col); }

  // The characters of one row from column `from` to column `to`.
  std::string text(int row, int from, int to) const {
    std::string chars;
    for (int col = from; col <= to; ++col) chars += static_cast<char>(cell(row, col).ch);
    return chars;
  }

  // Marks a whole row, so that cells a routine leaves alone stay visible.
  void fillRow(int row, char ch, std::uint8_t attr) {
    for (int col = 1; col <= console::screenCols; ++col)
      con.video().setCell(row, col, console::Cell{static_cast<std::uint8_t>(ch), attr});
  }
  void fillScreen(char ch, std::uint8_t attr) {
    for (int row = 1; row <= console::screenRows; ++row) fillRow(row, ch, attr);
  }
};

}  // namespace archive::testing
