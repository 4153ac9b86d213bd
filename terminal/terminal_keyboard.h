#pragma once
// The keyboard of a terminal in raw mode. A poll returns a key at once when
// one is ready; otherwise it sleeps on the terminal for a short while and
// returns the moment a key arrives, so a program polling in a loop costs no
// processor time worth measuring yet sees every key without delay.
#include <chrono>
#include <cstdint>
#include <functional>

#include "devices.h"
#include "key_decoder.h"

namespace terminal {

class TerminalKeyboard : public console::Keyboard {
 public:
  // A lone Esc is known as such when nothing follows it within escTimeout.
  // A poll without input sleeps idleWait: long enough that a program polling
  // in a loop costs next to nothing, short enough that a lock key changed on
  // the Linux console (which sends no byte) shows within 50 ms.
  static constexpr std::chrono::milliseconds idleWait{45}, escTimeout{25};

  // `virtualConsole`: the lock keys are read from the Linux console's
  // keyboard. `beforeWait` runs before each sleep (a resize is handled there).
  TerminalKeyboard(int fd, bool virtualConsole, std::function<void()> beforeWait = {});

  console::Key poll() override;
  std::uint8_t shiftFlags() override;

 private:
  std::optional<console::Key> take();
  bool waitForInput(std::chrono::milliseconds wait);

  int fd_;
  bool virtualConsole_;
  std::function<void()> beforeWait_;
  KeyDecoder decoder_;
  std::uint8_t insert_ = 0;
  bool hungUp_ = false;
  std::chrono::steady_clock::time_point lastByte_{};
};

}  // namespace terminal
