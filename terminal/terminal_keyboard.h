#pragma once
// The keyboard of a terminal in raw mode. A poll returns a key at once when
// one is ready; otherwise it sleeps on the terminal until input or a signal
// comes: a program polling in a loop costs nothing while nobody types. On
// the Linux virtual console, whose lock keys send no byte, it wakes ten
// times a second to read their LEDs.
#include <chrono>
#include <cstdint>
#include <functional>

#include "devices.h"
#include "key_decoder.h"
#include "terminal_charset.h"

namespace terminal {

class TerminalKeyboard : public devices::Keyboard {
 public:
  // The longest sleep of a poll on the virtual console.
  static constexpr std::chrono::milliseconds ledWatch{100};

  // `virtualConsole`: the lock keys are read from the Linux console's
  // keyboard. `beforeWait` runs before each sleep (a resize is handled there).
  TerminalKeyboard(int fd, bool virtualConsole, std::function<void()> beforeWait = {});

  // Typed text in this character set (else UTF-8).
  void decodeIn(const TerminalCharset& charset) { decoder_.decodeIn(charset); }

  devices::Key poll() override;
  std::uint8_t shiftFlags() override;

 private:
  std::optional<devices::Key> take();
  // Caps Lock and Num Lock from the Linux console's LEDs; nullopt elsewhere.
  std::optional<std::uint8_t> consoleLocks() const;
  bool waitForInput(int waitMs);

  int fd_;
  bool virtualConsole_;
  std::function<void()> beforeWait_;
  std::chrono::milliseconds escapeDelay_;
  KeyDecoder decoder_;
  std::uint8_t insert_ = 0;
  bool hungUp_ = false;
  std::chrono::steady_clock::time_point lastByte_{};
};

}  // namespace terminal
