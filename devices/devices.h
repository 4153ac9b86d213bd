#pragma once
// The narrow interfaces between the text console and a platform backend:
// where keys come from, where sounds go, and where video memory is shown.
// Every backend (the terminal, the tests' scripted one) provides one set.
#include <cstdint>
#include <string>
#include <string_view>

#include "video_memory.h"

namespace devices {

// A key as the keyboard poll yields it: "" when none is ready, one character,
// or NUL followed by the scan code for an extended key.
using Key = std::string;

inline Key extendedKey(std::uint8_t scanCode) { return Key{'\0', static_cast<char>(scanCode)}; }

namespace shift_flag {
inline constexpr std::uint8_t insert = 0x80;
inline constexpr std::uint8_t capsLock = 0x40;
inline constexpr std::uint8_t numLock = 0x20;
}  // namespace shift_flag

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // Returns a ready key, or "" after a while without one. May sleep until
  // input comes (or a signal, or a state worth looking at, such as a lock
  // key's LED), so that a program polling in a loop does not spin the
  // processor; a key already typed is returned at once.
  virtual Key poll() = 0;
  // The BIOS shift-flag byte: bit 7 Insert, bit 6 Caps Lock, bit 5 Num Lock.
  virtual std::uint8_t shiftFlags() = 0;
};

class Speaker {
 public:
  virtual ~Speaker() = default;
  // The console bell, after any tone still sounding has ended.
  virtual void beep() = 0;
  // Starts a tone and returns; a second tone waits for the first to end.
  // Duration in clock ticks of 1/18.2 s.
  virtual void tone(double hertz, double ticks) = 0;
};

struct CursorState {
  int row = 1;  // 1-25
  int col = 1;  // 1-80
  bool visible = false;
  int startLine = 6;
  int stopLine = 7;
  bool operator==(const CursorState&) const = default;
};

class Display {
 public:
  virtual ~Display() = default;
  // Brings the visible screen up to date with video memory and the cursor.
  virtual void show(const VideoMemory& video, const CursorState& cursor, int border) = 0;
  // Gives the terminal to a child program, in the state now shown (colours
  // in force, screen, cursor), and takes it back afterwards; the screen is
  // drawn again at the next show(), so that what the child left stays
  // until the program draws.
  virtual void handOver(std::uint8_t currentAttribute) { (void)currentAttribute; }
  virtual void takeBack() {}
  // Where a child program's output and errors go while it has the
  // terminal: that terminal, whatever this program's own output is; -1 for
  // this program's own standard output and error.
  virtual int childOutput() const { return -1; }
  // A child program's command line, from code page 437 into the text the
  // host gives that terminal's programs; as it is unless a display says.
  virtual std::string childCommandLine(std::string_view cp437) const { return std::string(cp437); }
};

}  // namespace devices
