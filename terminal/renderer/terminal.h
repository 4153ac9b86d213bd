#pragma once
// The session on the real terminal: opens it (stdin and stdout when they are
// one, else /dev/tty), switches it to raw mode, on the alternate screen or on
// the main one, and provides the keyboard, speaker and display that the text
// console runs on.
// The terminal is put back as it was on every way out (see terminal_signals.h).
//
//     console::Terminal terminal;
//     console::ErrorDispatch errors;
//     console::TextConsole con(terminal.keyboard(), terminal.speaker(), terminal.display(), errors);
#include <memory>
#include <termios.h>

#include "devices.h"
#include "terminal_keyboard.h"
#include "terminal_renderer.h"
#include "terminal_speaker.h"

namespace terminal {

// Where the session draws. On the alternate screen the user's own screen
// comes back at the end; on the main screen the last picture stays, as a
// DOS program leaves it, with the cursor on its last row, cleared.
enum class ScreenBuffer { alternate, main };

class Terminal {
 public:
  // Throws std::runtime_error when the program has no terminal.
  explicit Terminal(ScreenBuffer buffer = ScreenBuffer::alternate);
  ~Terminal();
  Terminal(const Terminal&) = delete;
  Terminal& operator=(const Terminal&) = delete;

  console::Keyboard& keyboard() { return keyboard_; }
  console::Speaker& speaker() { return speaker_; }
  console::Display& display() { return display_; }

 private:
  // Shows through the renderer; around a child program it also switches
  // the terminal's modes.
  class SessionDisplay : public console::Display {
   public:
    explicit SessionDisplay(Terminal& terminal) : terminal_(terminal) {}
    void show(const console::VideoMemory& video, const console::CursorState& cursor, int border) override;
    void handOver(std::uint8_t currentAttribute) override;
    void takeBack() override;

   private:
    Terminal& terminal_;
  };

  void write(std::string_view bytes) const;
  void enterRawMode() const;
  void followResize();
  TerminalSize querySize() const;

  // Before the descriptors: opening the terminal sets it.
  bool ownsFd_ = false;
  int inFd_ = -1, outFd_ = -1;
  bool virtualConsole_ = false;
  bool kittyKeys_ = false;
  ScreenBuffer buffer_;
  termios original_{};
  TerminalRenderer renderer_;
  TerminalKeyboard keyboard_;
  TerminalSpeaker speaker_;
  SessionDisplay display_{*this};
};

}  // namespace terminal
