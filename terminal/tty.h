#pragma once
// The terminal owner: the one place that opens the terminal, puts it in raw
// mode and gives it back exactly as it was found, on every way out of the
// program and around a stop (see terminal_signals.h). mlogarch's session,
// mlogcmd's key reads and mlogbar's terminal display all go through it.
//
//     terminal::Tty tty = terminal::Tty::session();       // or Tty(in, out)
//     tty.hold(terminal::InputMode::raw, enter, leave);   // enter written now
//     tty.write(bytes);                                   // every byte, or the terminal is gone
//     tty.release();                                      // leave written, modes as found
//
// One Tty holds the terminal at a time in a process.
#include <termios.h>

#include <string>
#include <string_view>

#include "unique_fd.h"
#include "write_all.h"

namespace terminal {

struct TerminalSize {
  int rows = 25;
  int cols = 80;
  int cellWidth = 0, cellHeight = 0;  // pixels of one cell; 0 where the terminal does not say
  bool operator==(const TerminalSize&) const = default;
};

// The window of the terminal on `fd` (TIOCGWINSZ); 80x25 when it does not tell.
TerminalSize windowSize(int fd);

// How raw the held terminal is. In every mode keys come one by one, unechoed.
enum class InputMode {
  // Ctrl-C, Ctrl-Z, Ctrl-S and Ctrl-Q are keys; the output is not translated
  // (a full-screen program that places every byte itself).
  raw,
  // The same keys, but LF is still written as CR LF (text such as a picture
  // made of lines).
  keys,
  // The keyboard's interrupt and stop keys still raise their signals; the
  // output is translated (a program between two lines of text).
  keysWithSignals,
};

class Tty {
 public:
  // The terminal of a full-screen session: standard input and output when
  // both are that terminal, else /dev/tty. Throws std::runtime_error when
  // the program has no terminal.
  static Tty session();
  // `inFd` must be a terminal; `outFd` is where the sequences go.
  Tty(int inFd, int outFd);
  ~Tty();
  Tty(Tty&& other) noexcept;
  Tty(const Tty&) = delete;
  Tty& operator=(const Tty&) = delete;
  Tty& operator=(Tty&&) = delete;

  int in() const { return inFd_; }
  int out() const { return outFd_; }
  // The Linux virtual console (its keyboard LEDs and speaker are ours to use).
  bool virtualConsole() const { return virtualConsole_; }
  // The window's size (windowSize).
  TerminalSize size() const { return windowSize(outFd_); }
  // Every byte, retried on interruption; stops quietly when the terminal is gone.
  void write(std::string_view bytes) const;

  // Takes the terminal: `mode`, then `enter` written. From here on every
  // way out writes `leave` and restores the modes; a stop gives it back for
  // the while and SIGCONT takes it again (takeRedraw then tells).
  void hold(InputMode mode, std::string_view enter, std::string_view leave);
  // Gives it back now: `leave` written, the modes as they were found.
  void release();
  bool holding() const;

  // Lends the terminal to a child program: `handOver` is written instead of
  // the leave sequence, the modes are as found, and the keyboard's SIGINT
  // and SIGQUIT are the child's alone (ignored here, as system() does).
  void lend(std::string_view handOver);
  // The child has ended: the interrupt keys are ours again. The terminal is
  // ours again at the next hold().
  void returned();

  // True once after each resize / after each return from a stop.
  static bool takeResize();
  static bool takeRedraw();

 private:
  Tty(int inFd, int outFd, dos::UniqueFd owned);

  int inFd_ = -1, outFd_ = -1;
  dos::UniqueFd owned_;  // /dev/tty when the program opened it
  bool armed_ = false;
  bool virtualConsole_ = false;
  termios original_{};
};

}  // namespace terminal
