#pragma once
// mlogarch's platform backend on the Windows console: the PC devices
// (devices.h) over the console API. ConsoleState sets the console up for
// the text screen and gives back what it found on every way out: the
// object going, and Ctrl-C, Ctrl-Break or the window closing
// (SetConsoleCtrlHandler), which end the process.
#include <windows.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include "devices.h"

namespace windows_console {

class ConsoleState {
 public:
  // The console of the process (CONIN$, CONOUT$): its buffer and window
  // become 80x25, input comes as key records (no line editing, no echo,
  // Ctrl-C a key, no mouse selection). Throws std::runtime_error when the
  // process has no console.
  ConsoleState();
  ~ConsoleState();
  ConsoleState(const ConsoleState&) = delete;
  ConsoleState& operator=(const ConsoleState&) = delete;

  HANDLE input() const { return input_; }
  HANDLE output() const { return output_; }
  // The console's cells when the program started, 80x25 row by row.
  const std::vector<CHAR_INFO>& before() const { return before_; }
  // Gives back the console as it was; once only, from whichever way out
  // comes first. The control handler calls it on a thread of its own while
  // the program goes on until the process ends: from then on draw(),
  // lend() and takeBack() leave the console alone.
  void restore() noexcept;
  // The cells (80x25) and the cursor onto the console, unless it has been
  // given back.
  void draw(const std::vector<CHAR_INFO>& cells, const CONSOLE_CURSOR_INFO& cursor, COORD position) noexcept;
  // Around a child program (the command interpreter): its input and output
  // modes are the ones found (line input, echo), in the colours in force,
  // and Ctrl-C and Ctrl-Break are the child's to act on, this process lets
  // them pass (as system() ignores SIGINT); taken back after.
  void lend(std::uint8_t attribute) noexcept;
  void takeBack() noexcept;
  bool lent() const { return lent_.load(); }

 private:
  HANDLE input_;
  HANDLE output_;
  DWORD inputMode_ = 0;
  DWORD outputMode_ = 0;
  CONSOLE_SCREEN_BUFFER_INFOEX screen_{};
  CONSOLE_CURSOR_INFO cursor_{};
  std::vector<CHAR_INFO> before_;
  std::mutex mutex_;  // one of restore(), draw(), lend() and takeBack() at a time
  bool restored_ = false;
  std::atomic<bool> lent_{false};
};

class ConsoleKeyboard : public devices::Keyboard {
 public:
  explicit ConsoleKeyboard(HANDLE input);
  // Waits up to 50 ms for a key record.
  devices::Key poll() override;
  std::uint8_t shiftFlags() override;

 private:
  HANDLE input_;
  DWORD controlKeyState_ = 0;  // of the last event; at first the keyboard's own
  bool insert_ = false;
};

class ConsoleDisplay : public devices::Display {
 public:
  explicit ConsoleDisplay(ConsoleState& console) : console_(console) {}
  void show(const devices::VideoMemory& video, const devices::CursorState& cursor, int border) override;
  // Every show() writes all the cells: what the child left stays until then.
  void handOver(std::uint8_t currentAttribute) override { console_.lend(currentAttribute); }
  void takeBack() override { console_.takeBack(); }
  // In UTF-8, the text the command interpreter's runner takes
  // (dos_command_runner_win32.cpp), so that a typed name's letters reach it.
  std::string childCommandLine(std::string_view cp437) const override;

 private:
  ConsoleState& console_;
};

// Tones through Beep, one after the other on a thread of their own, so that
// tone() returns at once as the PC speaker's does.
class ConsoleSpeaker : public devices::Speaker {
 public:
  ConsoleSpeaker();
  ~ConsoleSpeaker();
  void beep() override;
  void tone(double hertz, double ticks) override;

 private:
  struct Tone {
    DWORD hertz;
    DWORD ms;
  };
  void play();

  std::mutex mutex_;
  std::condition_variable changed_;
  std::deque<Tone> tones_;
  bool playing_ = false;
  bool stopping_ = false;
  std::thread player_;
};

}  // namespace windows_console
