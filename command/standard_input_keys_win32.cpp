// The keyboard as the Windows console gives it: key records from
// ReadConsoleInputW (console_keys.h), the console's input mode set for the
// read only and given back after.
#include <windows.h>

#include "console_keys.h"
#include "standard_input_keys.h"
#include "teletype.h"

namespace command {

// Nothing kept between keys: every record comes whole.
struct StandardInputKeys::Keyboard {};

StandardInputKeys::StandardInputKeys(Teletype& screen, BreakRequests* breaks)
    : screen_(screen), breaks_(breaks), keyboard_(std::make_unique<Keyboard>()) {}

StandardInputKeys::~StandardInputKeys() = default;

namespace {

// Key records, no line editing and no echo; Ctrl-C is a key inside a batch
// job, the interrupt outside one. The mode found is given back.
class HeldConsoleInput {
 public:
  HeldConsoleInput(HANDLE input, DWORD found, bool breakAsKey) : input_(input), found_(found) {
    ::SetConsoleMode(input_, ENABLE_EXTENDED_FLAGS | (breakAsKey ? 0 : ENABLE_PROCESSED_INPUT));
  }
  ~HeldConsoleInput() { ::SetConsoleMode(input_, found_); }
  HeldConsoleInput(const HeldConsoleInput&) = delete;
  HeldConsoleInput& operator=(const HeldConsoleInput&) = delete;

 private:
  HANDLE input_;
  DWORD found_;
};

}  // namespace

std::optional<char> StandardInputKeys::readKey() {
  HANDLE input = ::GetStdHandle(STD_INPUT_HANDLE);
  DWORD mode = 0;
  if (input == nullptr || input == INVALID_HANDLE_VALUE || !::GetConsoleMode(input, &mode)) {
    screen_.flush();
    return nextPipedKey();
  }
  HeldConsoleInput held(input, mode, breakAsKey_);
  screen_.flush();  // what asks for the key, now that a key is read as one
  // Ctrl-Break is the interrupt even to a console that takes Ctrl-C as a
  // key, and so is a Ctrl-C typed before the wait: either answers it.
  auto interrupted = [&] { return breakAsKey_ && breaks_ && breaks_->take(); };
  for (;;) {
    if (interrupted()) return breakKey;
    const DWORD ready = ::WaitForSingleObject(input, 50);
    if (ready == WAIT_TIMEOUT) continue;
    if (ready != WAIT_OBJECT_0) return std::nullopt;
    INPUT_RECORD record{};
    DWORD read = 0;
    if (!::ReadConsoleInputW(input, &record, 1, &read)) return std::nullopt;
    if (read == 0 || record.EventType != KEY_EVENT) continue;
    if (std::optional<devices::Key> key = windows_console::pcKey(record.Event.KeyEvent)) return (*key)[0];
  }
}

}  // namespace command
