#pragma once
// Sound on a terminal: the bell for a beep; a tone through the PC speaker
// when running on a Linux virtual console, else the bell. A tone starts and
// returns at once; the next tone or beep waits until it has ended.
#include <chrono>
#include <functional>
#include <string_view>

#include "devices.h"

namespace terminal {

class TerminalSpeaker : public devices::Speaker {
 public:
  using Sink = std::function<void(std::string_view)>;
  TerminalSpeaker(int fd, bool virtualConsole, Sink sink);

  void beep() override;
  void tone(double hertz, double ticks) override;

 private:
  void waitForTone();

  int fd_;
  bool virtualConsole_;
  Sink sink_;
  std::chrono::steady_clock::time_point toneEnds_{};
};

}  // namespace terminal
