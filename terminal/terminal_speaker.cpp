#include "terminal_speaker.h"

#include <linux/kd.h>
#include <sys/ioctl.h>

#include <algorithm>
#include <thread>
#include <utility>

namespace terminal {

namespace {
constexpr double ticksPerSecond = 18.2;
constexpr double timerHertz = 1193180.0;  // the PC's programmable interval timer
constexpr std::string_view bell = "\a";
}  // namespace

TerminalSpeaker::TerminalSpeaker(int fd, bool virtualConsole, Sink sink)
    : fd_(fd), virtualConsole_(virtualConsole), sink_(std::move(sink)) {}

void TerminalSpeaker::waitForTone() { std::this_thread::sleep_until(toneEnds_); }

void TerminalSpeaker::beep() {
  waitForTone();
  sink_(bell);
}

void TerminalSpeaker::tone(double hertz, double ticks) {
  waitForTone();
  const double milliseconds = ticks * 1000.0 / ticksPerSecond;
  if (milliseconds < 1.0 || hertz <= 0) return;
  toneEnds_ = std::chrono::steady_clock::now() +
              std::chrono::microseconds(static_cast<long long>(milliseconds * 1000.0));
  // KDMKTONE: the timer count in the low word, the length in ms in the high
  // word; the kernel stops the tone by itself.
  const auto count = static_cast<unsigned long>(std::clamp(timerHertz / hertz, 1.0, 65535.0));
  const auto length = static_cast<unsigned long>(std::min(milliseconds, 65535.0));
  if (virtualConsole_ && ::ioctl(fd_, KDMKTONE, (length << 16) | count) == 0) return;
  sink_(bell);
}

}  // namespace terminal
