/*
 * Turns the bytes of a terminal into keys. poll() hands out a key already decoded, else waits
 * once, feeds what came to the decoder and tries again; an empty key means that none was complete.
 * shiftFlags() joins the Insert state kept here with lock states read elsewhere.
 */
#include "terminal_keyboard.h"

#include <linux/kd.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <thread>

#include "escape_delay.h"
#include "pc_keys.h"

namespace terminal {

TerminalKeyboard::TerminalKeyboard(int fd, bool virtualConsole, std::function<void()> beforeWait)
    : fd_(fd), virtualConsole_(virtualConsole), beforeWait_(std::move(beforeWait)), escapeDelay_(escapeDelay()) {}

std::optional<devices::Key> TerminalKeyboard::take() {
  // Keys leave the decoder only here, so that no Insert press misses the toggle: two presses bring
  // the flag back to 0.
  std::optional<devices::Key> key = decoder_.next();
  // The keyboard BIOS flips the Insert state on every press of the key.
  if (key && *key == devices::extendedKey(devices::scan_code::insert)) insert_ ^= devices::shift_flag::insert;
  return key;
}

bool TerminalKeyboard::waitForInput(int waitMs) {
  if (hungUp_) {  // nothing will ever come: sleep instead of spinning on the closed terminal
    std::this_thread::sleep_for(ledWatch);
    return false;
  }
  pollfd p{fd_, POLLIN, 0};
  int ready = ::poll(&p, 1, waitMs);
  if (ready <= 0) return false;  // timeout, or a signal (a resize, a return from a stop) woke us
  char bytes[4096];
  ssize_t got = ::read(fd_, bytes, sizeof bytes);
  if (got <= 0) {
    // End of file or a lasting error marks the terminal as gone for good; EINTR and EAGAIN may
    // pass.
    if (got == 0 || (errno != EINTR && errno != EAGAIN)) hungUp_ = true;
    return false;
  }
  decoder_.feed(std::string_view(bytes, static_cast<std::size_t>(got)));
  lastByte_ = std::chrono::steady_clock::now();
  return true;
}

devices::Key TerminalKeyboard::poll() {
  if (auto key = take()) return *key;
  if (beforeWait_) beforeWait_();
  // Without a limit (-1) off the console; an unfinished sequence sets its own wait instead.
  int wait = virtualConsole_ ? static_cast<int>(ledWatch.count()) : -1;
  if (decoder_.waitingForMore()) wait = escapeWaitMs(lastByte_, escapeDelay_);
  // A signal also ends the wait early, so the elapsed time is checked before the pending bytes are
  // given up as a sequence.
  if (!waitForInput(wait) && decoder_.waitingForMore() &&
      std::chrono::steady_clock::now() - lastByte_ >= escapeDelay_)
    decoder_.timeout();
  return take().value_or(devices::Key{});
}

std::optional<std::uint8_t> TerminalKeyboard::consoleLocks() const {
  char leds = 0;
  if (!virtualConsole_ || ::ioctl(fd_, KDGKBLED, &leds) != 0) return std::nullopt;
  return static_cast<std::uint8_t>(((leds & K_CAPSLOCK) ? devices::shift_flag::capsLock : 0) |
                                   ((leds & K_NUMLOCK) ? devices::shift_flag::numLock : 0));
}

std::uint8_t TerminalKeyboard::shiftFlags() {
  // The decoder's lock states count only where the LEDs can't be read.
  const std::uint8_t locks = consoleLocks().value_or(decoder_.kittyLocks().value_or(0));
  return static_cast<std::uint8_t>(insert_ | locks);
}

}  // namespace terminal
