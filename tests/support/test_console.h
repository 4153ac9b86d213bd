#pragma once
// A text console over the test devices, with its error dispatch: scripted
// keys in; video memory, cursor and sounds out. A plain struct, so that a
// table-driven test can make a fresh one per case, and a fixture can add
// the DOS services and program state it needs on top.
#include <string>
#include <vector>

#include "error_dispatch.h"
#include "test_backend.h"
#include "text_console.h"

namespace mlogtest {

// Records where and how the cursor stood at every poll: what the user sees
// while a routine waits for a key.
class WatchedKeyboard : public ScriptedKeyboard {
 public:
  devices::Key poll() override {
    if (console_ != nullptr) cursorAtPolls.push_back(console_->cursor());
    return ScriptedKeyboard::poll();
  }
  void watch(const console::TextConsole& con) { console_ = &con; }
  std::vector<devices::CursorState> cursorAtPolls;

 private:
  const console::TextConsole* console_ = nullptr;
};

struct TestConsole {
  TestConsole() { keyboard.watch(con); }
  TestConsole(const TestConsole&) = delete;
  TestConsole& operator=(const TestConsole&) = delete;

  WatchedKeyboard keyboard;
  RecordingSpeaker speaker;
  NullDisplay display;
  console::ErrorDispatch errors;
  console::TextConsole con{keyboard, speaker, display, errors};

  devices::Cell cell(int row, int col) const { return con.video().cell(row, col); }
  // The characters of one row from column `from` to column `to`.
  std::string text(int row, int from = 1, int to = devices::screenCols) const {
    std::string chars;
    for (int col = from; col <= to; ++col) chars += static_cast<char>(cell(row, col).ch);
    return chars;
  }
};

}  // namespace mlogtest
